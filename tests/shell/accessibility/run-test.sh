#!/usr/bin/env bash
# Runs the accessibility test of the viewer on a session bus of its own, where the test starts
# the accessibility bus itself.
#   run-test.sh VIEWER   (needs a display)
set -eu
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec dbus-run-session -- /usr/bin/python3 "$here/AccessibilityTest.py" "$1" "$here" "${@:2}"
