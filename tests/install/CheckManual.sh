#!/usr/bin/env bash
# Checks that PROGRAM --help runs, that the manual page names exactly the long options the help
# names, and that the page formats without warnings.
#   CheckManual.sh PROGRAM MANUAL
set -euo pipefail
program=$1
manual=$2

help=$("$program" --help) || { echo "$program --help failed" >&2; exit 1; }
[[ $help == Usage:* ]] || { echo "$program --help printed no usage line" >&2; exit 1; }

# The long options named in the text on standard input, one a line, sorted.
long_options() {
  grep -oE -- '(^|[^[:alnum:]-])--[a-z][a-z-]*' | sed -E 's/^[^-]+//' | sort -u
}

from_help=$(long_options <<<"$help")
from_manual=$(sed 's/\\-/-/g' "$manual" | long_options)
if [[ "$from_help" != "$from_manual" ]]; then
  echo "The options of $program --help (<) and of $manual (>) differ:" >&2
  diff <(echo "$from_help") <(echo "$from_manual") >&2
  exit 1
fi

warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$manual" 2>&1)
if [[ -n "$warnings" ]]; then
  echo "$manual does not format cleanly:" >&2
  echo "$warnings" >&2
  exit 1
fi
echo "$program: --help and $manual agree on: $(echo $from_help)"
