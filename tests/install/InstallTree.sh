#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the installed programs work from
# there: the viewer finds its data under share/pevrana, and the desktop files are in place.
#   InstallTree.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() { echo "$*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in \
  bin/pevrana bin/pevrana-convert \
  share/pevrana/template/normal/main.html share/pevrana/Readme.txt \
  share/applications/org.zerah.pevrana.desktop share/metainfo/org.zerah.pevrana.metainfo.xml \
  share/icons/hicolor/scalable/apps/pevrana.svg share/mime/packages/org.zerah.pevrana.xml \
  share/man/man1/pevrana.1 share/man/man1/pevrana-convert.1; do
  [[ -f "$prefix/$file" ]] || fail "not installed: $file"
done

# The page libraries that the build holds are installed, each with its licence.
for file in katex/katex.min.js katex/katex.min.css katex/fonts/KaTeX_Main-Regular.woff2 katex/LICENSE \
  highlight.js/highlight.min.js highlight.js/languages/cpp.min.js highlight.js/LICENSE \
  mermaid/mermaid.min.js mermaid/LICENSE; do
  if [[ -f "$build/src/shell/lib/$file" ]]; then
    [[ -f "$prefix/share/pevrana/lib/$file" ]] || fail "not installed: share/pevrana/lib/$file"
  fi
done

printf '# Installed\n\nText with *emphasis*.\n' >"$prefix/doc.md"
html=$("$prefix/bin/pevrana-convert" "$prefix/doc.md")
[[ $html == *'<em>emphasis</em>'* ]] || fail "pevrana-convert wrote: $html"

# The installed converter finds the installed plug-ins and takes PukiWiki from the extension.
printf '* Installed\n\n&color(red){word};\n' >"$prefix/page.pukiwiki"
html=$("$prefix/bin/pevrana-convert" "$prefix/page.pukiwiki")
[[ $html == *'class="plugin-color"'* ]] || fail "pevrana-convert without the installed plug-ins wrote: $html"

# The export reads the stored settings; a fresh settings folder keeps the user's out of it.
XDG_CONFIG_HOME="$prefix/config" "$prefix/bin/pevrana" --export-html "$prefix/page.html" "$prefix/doc.md" ||
  fail "the installed viewer could not export the page"
grep -q '<em>emphasis</em>' "$prefix/page.html" || fail "the exported page lacks the document"
grep -q 'Installed' "$prefix/page.html" || fail "the exported page lacks the heading"
echo "installed tree under a temporary prefix works"
