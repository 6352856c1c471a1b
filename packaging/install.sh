#!/usr/bin/env bash
# Installs a build's programs (stripped), man pages and sample manual under PREFIX, inside
# DESTDIR when that is set, and records the files it put there for uninstall.sh.
# Usage: [DESTDIR=...] install.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
cmake --install "$build" --prefix "$prefix" --strip
# cmake's manifest names the files without DESTDIR, and cpack rewrites it; keep our own list.
while IFS= read -r path || [ -n "$path" ]; do  # the manifest ends without a line end
  [ -n "$path" ] && printf '%s%s\n' "${DESTDIR:-}" "$path"
done <"$build/install_manifest.txt" >"$build/installed_files.txt"
