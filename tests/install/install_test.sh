#!/usr/bin/env bash
# make install's script into a temporary DESTDIR with a prefix of its own; the installed
# programs run from there; make uninstall's script removes every file again. Then, installed
# once more, with the manifest edited and files replaced, moved or linked after the install:
# uninstall removes only the files that install put there and that are still the same.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
# The version the build was configured with, which its programs print.
version=$(sed -n 's/^#define DOCVIEW_VERSION "\(.*\)"$/\1/p' "$build/generated/docview_version.h")
. "$source/tests/install/failures.sh"
. "$source/tests/install/installed_programs.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
prefix=/opt/docview-test

DESTDIR="$root" "$source/packaging/install.sh" "$build" "$prefix" >"$scratch/install.log"
check_installed_tree "$root" "$prefix" "$version" "$build" "$source" "$scratch"

outside=$(find "$root" -type f -not -path "$root$prefix/*")
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

DESTDIR="$root" "$source/packaging/uninstall.sh" "$build" "$prefix" >"$scratch/uninstall.log"
left=$(find "$root" -type f)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$root$prefix/share/doc/docview" ] ||
  fail "the documentation folder is left"

# The second round: whoever can write the build folder edits the manifest and the tree.
DESTDIR="$root" "$source/packaging/install.sh" "$build" "$prefix" >"$scratch/install.log"
top="$root$prefix"
manifest="$build/installed_files.txt"
foreign=("$top/bin/foreign-tool" "$scratch/outside.txt" "$top/share/docview/readers/notes")
for file in "${foreign[@]}"; do
  mkdir -p "${file%/*}"
  echo "not installed by docview" >"$file"
  sha256sum -- "$file" >>"$manifest"
done
# The same name reached with "..", and a line that is no manifest line.
echo "$(sha256sum <"$scratch/outside.txt" | cut -d' ' -f1)  $top/share/docview/readers/../../../../outside.txt" >>"$manifest"
echo "rm -rf /" >>"$manifest"
echo "changed after the install" >"$top/bin/advert"             # replaced
mv "$top/share/man/man1" "$scratch/man1"                           # the folder now a link
ln -s "$scratch/man1" "$top/share/man/man1"
cp "$top/bin/mkdocview" "$scratch/mkdocview"                       # the file now a link
rm "$top/bin/mkdocview"
ln -s "$scratch/mkdocview" "$top/bin/mkdocview"
DESTDIR="$root" "$source/packaging/uninstall.sh" "$build" "$prefix" >"$scratch/uninstall.log" \
  2>"$scratch/kept.log"
for file in "${foreign[@]}" "$top/bin/advert" "$scratch/man1/docview.1.gz" \
            "$scratch/man1/advert.1.gz" "$scratch/mkdocview" "$top/bin/mkdocview"; do
  [ -e "$file" ] || fail "uninstall removed $file"
done
for file in "$top/bin/docview" "$top/share/doc/docview"; do
  [ ! -e "$file" ] || fail "uninstall left $file"
done
for reason in "changed since make install" "reached through a symbolic link" "not a regular file" \
              "not a file that make install puts there" "not under $top" "not a line of the manifest"; do
  grep -qF "$reason" "$scratch/kept.log" ||
    fail "uninstall never said '$reason'"
done

end_checks "install: all checks passed"
