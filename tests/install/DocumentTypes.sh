#!/usr/bin/env bash
# Checks the document types the desktop entry claims against the shared MIME database with the
# package's own type file added: the file builds cleanly, PukiWiki files get their type (a kind of
# plain text), every claimed type is known, and plain text and folders are not claimed.
#   DocumentTypes.sh DESKTOP_ENTRY MIME_PACKAGE
set -euo pipefail
entry=$1
package=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
database=$data/mime

fail() { echo "$*" >&2; exit 1; }

mkdir -p "$database/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$package" "$database/packages/"
messages=$(XDG_DATA_DIRS=$data XDG_DATA_HOME=$data update-mime-database "$database" 2>&1) || fail "update-mime-database failed: $messages"
[[ -z "$messages" ]] || fail "update-mime-database complains: $messages"

for glob in '*.pukiwiki' '*.pwiki'; do
  grep -qxF "50:text/x-pukiwiki:$glob" "$database/globs2" || fail "$glob is not text/x-pukiwiki"
done
grep -qxF 'text/x-pukiwiki text/plain' "$database/subclasses" ||
  fail "text/x-pukiwiki is not a kind of text/plain"
grep -qE '^50:text/markdown:\*\.md$' "$database/globs2" || fail "*.md is not text/markdown"

claimed=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d')
[[ -n "$claimed" ]] || fail "$entry claims no types"
for type in text/markdown text/x-pukiwiki; do
  grep -qxF "$type" <<<"$claimed" || fail "$entry does not claim $type"
done
for type in text/plain inode/directory; do
  ! grep -qxF "$type" <<<"$claimed" || fail "$entry claims $type"
done
while read -r type; do
  grep -qxF "$type" "$database/types" || grep -q "^$type " "$database/aliases" ||
    fail "$entry claims $type, which the MIME database does not know"
done <<<"$claimed"
echo "$entry claims: $(echo $claimed)"
