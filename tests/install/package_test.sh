#!/usr/bin/env bash
# The Debian package that cpack makes: its fields, a Depends line naming the package of every
# shared library the programs need, files under /usr only, the programs run from the unpacked
# tree, and lintian (where it is installed) finds neither an error nor a warning.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR PROJECT_VERSION
set -euo pipefail
build=$1
source=$2
# The version the build was configured with, which its programs print.
version=$(sed -n 's/^#define DOCVIEW_VERSION "\(.*\)"$/\1/p' "$build/generated/docview_version.h")
project_version=$3
. "$source/tests/install/failures.sh"
. "$source/tests/install/installed_programs.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no one .deb made" >&2; exit 1; }
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = docview ] || fail "Package is $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$project_version" ] || fail "Version is not $project_version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no Description"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"

dpkg-deb -x "$deb" "$scratch/root"
outside=$(find "$scratch/root" -mindepth 1 -maxdepth 1 -not -name usr)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"

# The package that holds a shared library, found by the library's path as the loader resolves it.
package_of() {
  local path=$1 candidate owner
  for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
    owner=$(dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1) && [ -n "$owner" ] &&
      { echo "$owner"; return 0; }
  done
  return 1
}
for program in docview advert mkdocview; do
  while read -r library path; do
    owner=$(package_of "$path") || { fail "no package holds $library ($path)"; continue; }
    tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$owner" ||
      fail "Depends does not name $owner, which holds $library that $program needs"
  done < <(ldd "$scratch/root/usr/bin/$program" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }')
done

if command -v lintian >/dev/null; then
  # Tags the package answers in its overrides file are shown as O:, not as errors.
  lintian --pedantic --info "$deb" >"$scratch/lintian.log" 2>&1 || true
  tags=$(grep -E '^[EW]: ' "$scratch/lintian.log" || true)
  [ -z "$tags" ] || fail "lintian: $tags"
  grep -qE '^[EWIPO]: |running with root' "$scratch/lintian.log" || [ ! -s "$scratch/lintian.log" ] ||
    fail "lintian did not run: $(cat "$scratch/lintian.log")"
else
  echo "lintian is not installed: the package is not checked with it (make test installs it)"
fi
for file in copyright changelog.gz; do
  [ -f "$scratch/root/usr/share/doc/docview/$file" ] || fail "no /usr/share/doc/docview/$file"
done
[ "$(zcat "$scratch/root/usr/share/doc/docview/changelog.gz" | head -n1)" = \
  "docview ($project_version) unstable; urgency=medium" ] ||
  fail "the changelog's latest entry is not version $project_version"

check_installed_tree "$scratch/root" /usr "$version" "$build" "$source" "$scratch"
end_checks "package: all checks passed"
