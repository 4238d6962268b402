#!/usr/bin/python3
"""The contrast of what helps the reader read, computed from the colours of each design (and of
its dark scheme): the selection, which also shows the current find match; marked text; the focus
ring in the page and in the window's bars; the copy button at rest.

    ContrastTest.py SOURCE_FOLDER"""

import os
import re
import sys
import unittest

SOURCE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..")
DESIGNS = os.path.join(SOURCE, "app", "css")


def parse_colour(text):
    text = text.strip()
    if m := re.fullmatch(r"#([0-9a-fA-F]{6})", text):
        value = m.group(1)
        return tuple(int(value[i:i + 2], 16) / 255 for i in (0, 2, 4)) + (1.0,)
    if m := re.fullmatch(r"rgba?\(([^)]*)\)", text):
        parts = [float(p) for p in re.split(r"[,\s/]+", m.group(1).strip()) if p]
        return tuple(p / 255 for p in parts[:3]) + ((parts[3],) if len(parts) > 3 else (1.0,))
    raise ValueError("not a colour: " + text)


def over(top, under):
    """Top painted over an opaque Under."""
    alpha = top[3]
    return tuple(top[i] * alpha + under[i] * (1 - alpha) for i in range(3)) + (1.0,)


def mix(first, share, second):
    """color-mix(in srgb, first share, second), of opaque colours."""
    return tuple(first[i] * share + second[i] * (1 - share) for i in range(3)) + (1.0,)


def luminance(colour):
    def linear(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in colour[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(first, second):
    high, low = sorted((luminance(first), luminance(second)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def variables(css):
    """The custom properties of the design's :root blocks on the screen: (light, dark scheme).
    Blocks of print media are paper's, not the screen's."""
    css = re.sub(r"/\*.*?\*/", "", css, flags=re.S)
    light, dark = {}, {}
    media_block = r"@media([^{]*)\{((?:[^{}]*\{[^{}]*\})*)\s*\}"
    for media in re.finditer(media_block, css):
        query = media.group(1)
        if "print" in query and "screen" not in query:
            continue
        if re.search(r"prefers-color-scheme:\s*dark", query):
            for name, value in re.findall(r"--([\w-]+)\s*:\s*([^;]+);", media.group(2)):
                dark[name] = value.strip()
    rest = re.sub(media_block, "", css)
    for block in re.findall(r":root\s*\{([^}]*)\}", rest):
        for name, value in re.findall(r"--([\w-]+)\s*:\s*([^;]+);", block):
            light[name] = value.strip()
    return light, {**light, **dark} if dark else None


def schemes():
    for design in sorted(os.listdir(DESIGNS)):
        path = os.path.join(DESIGNS, design, "style.css")
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as file:
            light, dark = variables(file.read())
        yield design, light
        if dark is not None:
            yield design + " (dark)", dark


def copy_rest_share(values):
    share = values.get("copy-rest", "35%")
    return float(share.rstrip("%")) / 100


# What must stand out, and how much: (what, foreground, background, least contrast).
def cases(values):
    page = parse_colour(values["page-bg"])
    colour = lambda name: over(parse_colour(values[name]), page)  # noqa: E731
    under = colour("code-block-bg")
    share = copy_rest_share(values)
    return [
        ("selected text (the current find match)", colour("selection-text"), colour("selection-bg"), 4.5),
        ("marked text", colour("text"), colour("mark"), 4.5),
        ("focus ring on the page", colour("focus-ring"), page, 3.0),
        ("focus ring on a code block", colour("focus-ring"), under, 3.0),
        ("copy button at rest", mix(colour("muted"), share, under), mix(page, share, under), 3.0),
    ]


class ContrastTest(unittest.TestCase):
    def test_reading_aids_stand_out_in_every_design(self):
        found = list(schemes())
        self.assertGreaterEqual(len(found), 3, "no designs found in " + DESIGNS)
        for scheme, values in found:
            for what, foreground, background, least in cases(values):
                with self.subTest(scheme=scheme, what=what):
                    self.assertGreaterEqual(round(contrast(foreground, background), 2), least)

    def test_every_design_sheet_closes_each_block_it_opens(self):
        # A block left open swallows the rules after it, which then apply to nothing.
        for name in sorted(os.listdir(DESIGNS)) + [""]:
            path = os.path.join(DESIGNS, name, "style.css") if name else os.path.join(DESIGNS, "base.css")
            if not os.path.isfile(path):
                continue
            with open(path, encoding="utf-8") as sheet:
                css = re.sub(r"/\*.*?\*/", "", sheet.read(), flags=re.S)
            depth = 0
            for ch in css:
                depth += (ch == "{") - (ch == "}")
                self.assertGreaterEqual(depth, 0, path)
            self.assertEqual(depth, 0, path)

    def test_the_window_focus_ring_stands_out_on_light_and_dark_bars(self):
        with open(os.path.join(SOURCE, "src", "shell", "MainAccessibility.cpp"), encoding="utf-8") as file:
            ring = parse_colour(re.search(r"outline: 2px solid (#[0-9a-fA-F]{6})", file.read()).group(1))
        # The tool bar of GTK's default theme, light and dark.
        for bar in ("#f6f5f4", "#353535"):
            with self.subTest(bar=bar):
                self.assertGreaterEqual(contrast(ring, parse_colour(bar)), 3.0)

    def test_the_measure_itself(self):
        # Black on white is 21:1, a colour on itself 1:1, and the grey of the find match that
        # readers could not see 1.25:1 or so.
        white, black = parse_colour("#ffffff"), parse_colour("#000000")
        self.assertAlmostEqual(contrast(black, white), 21.0, places=2)
        self.assertAlmostEqual(contrast(white, white), 1.0)
        self.assertLess(contrast(parse_colour("#d8d8d8"), white), 1.5)
        self.assertEqual(over(parse_colour("rgba(0, 0, 0, 0.5)"), white)[:3], (0.5, 0.5, 0.5))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
