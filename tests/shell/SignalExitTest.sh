#!/usr/bin/env bash
# The viewer ends on SIGTERM and SIGINT as Exit ends it: exit code 0 and the window state saved.
#   SignalExitTest.sh VIEWER   (needs a display)
set -u
viewer=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '# Signal test\n' >"$work/doc.md"
status=0
for sig in TERM INT; do
  export XDG_CONFIG_HOME="$work/config-$sig"
  database="$XDG_CONFIG_HOME/Zerah/Pevrana/settings.db"
  "$viewer" "$work/doc.md" &
  pid=$!
  for _ in $(seq 100); do [[ -f "$database" ]] && break; sleep 0.1; done
  sleep 3
  kill "-$sig" "$pid"
  wait "$pid"
  rc=$?
  if [[ $rc -ne 0 ]]; then
    echo "SIG$sig: exit code $rc"
    status=1
  fi
  # The keys written when the window closes, and the opened document as the recent file.
  for text in FormMainWidth SideBarWidth RecentFile0 "$work/doc.md"; do
    if ! grep -aq -- "$text" "$database"; then
      echo "SIG$sig: \"$text\" not saved"
      status=1
    fi
  done
done
exit $status
