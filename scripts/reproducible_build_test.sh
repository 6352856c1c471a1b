#!/usr/bin/env bash
# Builds the committed tree twice, from two clones in two folders of different names and
# depths, and checks that the programs and their debug files are byte for byte the same, that
# neither names its folders, that the version names the commit, and that a document stamped
# by each gives the same reader. About three minutes of one core's time (two release builds).
# Usage: reproducible_build_test.sh [JOBS]
set -euo pipefail
jobs=${1:-$(nproc)}
source=$(git rev-parse --show-toplevel)
commit=$(git -C "$source" rev-parse --short=12 HEAD)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$source/tests/install/failures.sh"

folders=("$scratch/one" "$scratch/a/much/longer/second/folder")
for folder in "${folders[@]}"; do
  git clone -q --no-hardlinks "$source" "$folder/src"
  git -C "$folder/src" checkout -q --detach "$commit"
  echo "Building $commit in $folder"
  cmake -S "$folder/src" -B "$folder/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDOCVIEW_TESTS=OFF >"$folder/configure.log"
  cmake --build "$folder/build" -j "$jobs" --target split_debug >"$folder/build.log" ||
    { tail -20 "$folder/build.log" >&2; exit 1; }
done

one="${folders[0]}/build/bin"
two="${folders[1]}/build/bin"
for file in docview advert mkdocview docview.debug advert.debug mkdocview.debug; do
  cmp -s "$one/$file" "$two/$file" || fail "$file differs between the two builds"
  for folder in "${folders[@]}"; do
    grep -qaF "$folder" "$one/$file" "$two/$file" && fail "$file names the folder $folder"
  done
done
[[ "$("$one/docview" --version)" == *"($commit)" ]] ||
  fail "the version '$("$one/docview" --version)' does not name $commit"

printf 'fA note\nSee 1\\x0F2.\n\nThe end.\n' >"$scratch/note.txt"
"$one/mkdocview" "$scratch/note.txt" -o "$scratch/reader-one" >/dev/null 2>&1
"$two/mkdocview" "$scratch/note.txt" -o "$scratch/reader-two" >/dev/null 2>&1
cmp -s "$scratch/reader-one" "$scratch/reader-two" || fail "the stamped readers differ"

end_checks "reproducible: docview, advert, mkdocview, their debug files and a stamped reader are identical"
