#!/usr/bin/env bash
# make install's script into a temporary DESTDIR with a prefix of its own; the installed
# programs run from there; make uninstall's script removes every file again.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
source=$2
version=$3
. "$source/tests/install/installed_programs.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
prefix=/opt/docview-test

DESTDIR="$root" "$source/packaging/install.sh" "$build" "$prefix" >"$scratch/install.log"
check_installed_tree "$root" "$prefix" "$version" "$build" "$source" "$scratch"
failures=$check_failures

outside=$(find "$root" -type f -not -path "$root$prefix/*")
[ -z "$outside" ] || { echo "FAIL: installed outside the prefix: $outside" >&2; failures=$((failures + 1)); }

"$source/packaging/uninstall.sh" "$build" >"$scratch/uninstall.log"
left=$(find "$root" -type f)
[ -z "$left" ] || { echo "FAIL: left after uninstall: $left" >&2; failures=$((failures + 1)); }
[ ! -e "$root$prefix/share/doc/docview" ] ||
  { echo "FAIL: the documentation folder is left" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "install: all checks passed"
