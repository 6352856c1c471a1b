#!/usr/bin/env bash
# Removes the files that install.sh last put in place from this build, and the documentation
# folder once it is empty.
# Usage: uninstall.sh BUILD_DIR
set -euo pipefail
list="$1/installed_files.txt"
if [ ! -f "$list" ]; then
  echo "uninstall: nothing to remove: $list does not exist (make install writes it)" >&2
  exit 1
fi
while IFS= read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    echo "Removing $path"
    rm -f -- "$path"
  fi
done <"$list"
# Only the folder that is ours alone goes, and only when nothing else is in it.
while IFS= read -r folder; do
  [ "${folder##*/}" = docview ] && rmdir -- "$folder" 2>/dev/null || true
done < <(sed 's|/[^/]*$||' "$list" | sort -u)
rm -f -- "$list"
