#!/usr/bin/env bash
# Removes what install.sh put under PREFIX (inside DESTDIR when that is set), as its manifest
# lists it, and only what is still as it was installed. The manifest lives in the build folder,
# which others may be able to write, so nothing in it is trusted: a file is removed only when
# it is one of the names this project installs, lies under the prefix given here, is reached
# through no symbolic link, is a regular file and still has the SHA-256 written at install.
# Anything else is kept and named. The project's own folders go once they are empty.
# Usage: [DESTDIR=...] uninstall.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
manifest="$build/installed_files.txt"
if [ ! -f "$manifest" ]; then
  echo "uninstall: nothing to remove: $manifest does not exist (make install writes it)" >&2
  exit 1
fi
case $prefix in
  /*) ;;
  *) echo "uninstall: the prefix must be an absolute path, not '$prefix'" >&2; exit 2 ;;
esac
root="${DESTDIR:-}${prefix%/}"

# The names below the prefix that install puts there (packaging/install.cmake), and no others.
ours='^(bin/(docview|advert|mkdocview)|share/man/man1/(docview|mkdocview|advert)\.1\.gz'
ours+='|share/doc/docview/(sample_document\.txt|copyright|changelog\.gz)'
ours+='|share/docview/readers/docview-aarch64|share/lintian/overrides/docview)$'

keep() {
  echo "uninstall: keeping $1: $2" >&2
}

# Whether any folder from the root down to the file's own is a symbolic link.
through_link() {
  local folder=$root part
  local IFS=/
  for part in ${1%/*}; do
    folder+="/$part"
    [ -L "$folder" ] && return 0
  done
  return 1
}

while IFS= read -r line; do
  case $line in '#'*|'') continue ;; esac
  sum=${line%%  *}
  path=${line#*  }
  if [[ ! $sum =~ ^[0-9a-f]{64}$ ]] || [ "$path" = "$line" ]; then
    keep "$line" "not a line of the manifest"
    continue
  fi
  rel=${path#"$root"/}
  if [ "$rel" = "$path" ] || [[ $rel =~ (^|/)\.\.?(/|$) ]] || [[ $rel == *//* ]]; then
    keep "$path" "not under $root"
  elif [[ ! $rel =~ $ours ]]; then
    keep "$path" "not a file that make install puts there"
  elif through_link "$rel"; then
    keep "$path" "reached through a symbolic link"
  elif [ -L "$path" ] || [ ! -f "$path" ]; then
    [ -e "$path" ] || [ -L "$path" ] && keep "$path" "not a regular file"
  elif [ "$(sha256sum <"$path" | cut -d' ' -f1)" != "$sum" ]; then
    keep "$path" "changed since make install"
  else
    echo "Removing $path"
    rm -f -- "$path"
  fi
done <"$manifest"

for folder in share/docview/readers share/docview share/doc/docview; do
  [ -d "$root/$folder" ] && ! through_link "$folder/x" && rmdir -- "$root/$folder" 2>/dev/null || true
done
rm -f -- "$manifest"
