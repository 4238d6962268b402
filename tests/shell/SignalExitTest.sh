#!/usr/bin/env bash
# The viewer ends on SIGTERM and SIGINT with exit code 0 at any moment: a running window stores
# its state as Exit does; a start-up message box (damaged settings, missing template) ends with
# the program, and a damaged settings file stays as it was.
#   SignalExitTest.sh VIEWER   (needs a display)
set -u
viewer=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '# Signal test\n' >"$work/doc.md"
status=0

fail() {
  echo "$1"
  status=1
}

# Waits until the process has become PROGRAM, reached its first line and catches SIGTERM
# (signal 15, bit 14 of the caught-signal mask); before that the system, not the program, decides
# what a signal does (and before the exec the process is still a copy of this shell).
wait_for_handler() {
  local pid=$1 program=$2 mask
  for _ in $(seq 400); do
    if [[ $(readlink "/proc/$pid/exe") == "$program" ]]; then
      mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
      [[ -n "$mask" ]] && (( (16#$mask >> 14) & 1 )) && return
    fi
    sleep 0.05
  done
}

# Sends the signal to the viewer and sets rc to its exit code; a viewer still running after a
# generous wait is killed and counts as a failure.
end_with() {
  local sig=$1 pid=$2
  kill "-$sig" "$pid"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    rc="still running"
    return
  fi
  wait "$pid"
  rc=$?
}

# A running window: exit code 0 and the window's state stored.
for sig in TERM INT; do
  export XDG_CONFIG_HOME="$work/config-$sig"
  database="$XDG_CONFIG_HOME/Zerah/Pevrana/settings.db"
  "$viewer" "$work/doc.md" &
  pid=$!
  for _ in $(seq 100); do [[ -f "$database" ]] && break; sleep 0.1; done
  sleep 3
  end_with "$sig" "$pid"
  [[ $rc == 0 ]] || fail "running window, SIG$sig: exit code $rc"
  # The keys written when the window closes, and the opened document as the recent file.
  for text in FormMainWidth SideBarWidth RecentFile0 "$work/doc.md"; do
    grep -aq -- "$text" "$database" || fail "running window, SIG$sig: \"$text\" not saved"
  done
done

# A damaged settings file: its message box is open when the signal comes.
for sig in TERM INT; do
  export XDG_CONFIG_HOME="$work/damaged-$sig"
  database="$XDG_CONFIG_HOME/Zerah/Pevrana/settings.db"
  mkdir -p "$(dirname "$database")"
  head -c 4096 /dev/zero | tr '\0' x >"$database"
  cp "$database" "$work/damaged.copy"
  "$viewer" "$work/doc.md" &
  pid=$!
  sleep 3
  end_with "$sig" "$pid"
  [[ $rc == 0 ]] || fail "damaged settings, SIG$sig: exit code $rc"
  cmp -s "$database" "$work/damaged.copy" || fail "damaged settings, SIG$sig: the file was changed"
done

# A missing template: the viewer of a copied installation without one shows the Readme, and
# the signal comes at moments from the program's first line to well after its message box.
installation="$work/installation"
mkdir -p "$installation"
cp "$viewer" "$installation/"
for data in template css language plugin Readme.txt Readme-en.txt; do
  cp -r "$(dirname "$viewer")/$data" "$installation/"
done
rm "$installation/template/normal/main.html"
export XDG_CONFIG_HOME="$work/config-template"
for moment in 0 0.5 0.75 3; do
  for sig in TERM INT; do
    "$installation/$(basename "$viewer")" &
    pid=$!
    wait_for_handler "$pid" "$installation/$(basename "$viewer")"
    sleep "$moment"
    end_with "$sig" "$pid"
    [[ $rc == 0 ]] || fail "missing template, SIG$sig after ${moment}s: exit code $rc"
  done
done
exit $status
