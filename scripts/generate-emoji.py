#!/usr/bin/env python3
"""Writes the table of emoji shortcodes (GitHub's names, such as "+1" and "rocket") as sorted C++
initialisers, from the definitions that Debian's golang-github-yuin-goldmark-emoji-dev carries.

    generate-emoji.py DEFINITIONS OUTPUT
"""
import pathlib
import re
import sys

source, target = map(pathlib.Path, sys.argv[1:3])
entry = re.compile(r'NewEmoji\("[^"]*", \[\]int32\{([0-9, ]+)\}((?:, "[^"]+")+)\)')
table = {}
for points, names in entry.findall(source.read_text(encoding="utf-8")):
    text = "".join(chr(int(point)) for point in points.split(","))
    for name in re.findall(r'"([^"]+)"', names):
        if re.fullmatch(r"[a-z0-9_+\-]+", name):
            table.setdefault(name, text)
if len(table) < 1000:
    sys.exit(f"{source}: only {len(table)} emoji found; is it the file of GitHub's emoji definitions?")


def literal(text):
    return "".join(f"\\U{ord(c):08X}" if ord(c) > 0xFFFF else f"\\u{ord(c):04X}" for c in text)


lines = [f"// Generated from {source.name} by scripts/generate-emoji.py; do not edit.",
         f"// {len(table)} shortcodes (name without colons, emoji), sorted by name."]
lines += [f'{{u"{name}", u"{literal(text)}"}},' for name, text in sorted(table.items())]
target.write_text("\n".join(lines) + "\n", encoding="utf-8")
