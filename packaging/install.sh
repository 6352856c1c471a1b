#!/usr/bin/env bash
# Installs a build's programs (stripped), man pages and documentation under PREFIX, inside
# DESTDIR when that is set, and writes the manifest uninstall.sh works from: the SHA-256 and
# the path of every file put in place.
# Usage: [DESTDIR=...] install.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
cmake --install "$build" --prefix "$prefix" --strip
# cmake's own list names the files without DESTDIR, and cpack rewrites it; keep our own.
manifest="$build/installed_files.txt"
{
  echo "# The files make install put under ${DESTDIR:-}$prefix, with their SHA-256 then."
  while IFS= read -r path || [ -n "$path" ]; do  # cmake's list ends without a line end
    [ -n "$path" ] && sha256sum -- "${DESTDIR:-}$path"
  done <"$build/install_manifest.txt"
} >"$manifest.new"
mv -f -- "$manifest.new" "$manifest"
