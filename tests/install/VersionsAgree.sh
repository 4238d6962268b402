#!/usr/bin/env bash
# Checks that the program's version, the newest entry of the package changelog and the newest
# release of the metainfo are the same, so that a release raises all three.
#   VersionsAgree.sh VERSION CHANGELOG METAINFO
set -euo pipefail
version=$1
packaged=$(sed -nE '1s/^pevrana \(([^)]+)\).*/\1/p' "$2")
released=$(grep -oE '<release version="[^"]+"' "$3" | head -1 | sed -E 's/.*"(.*)"/\1/')
if [[ "$packaged" != "$version" || "$released" != "$version" ]]; then
  echo "versions differ: program $version, package changelog '$packaged', metainfo '$released'" >&2
  exit 1
fi
echo "version $version everywhere"
