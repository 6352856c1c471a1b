#!/usr/bin/env bash
# mkdocview of this machine stamps a docview built for another one: the reader it writes shows
# the document under that machine's emulator as plain text, a small document inside the
# program's image and one too large for it stored after the program, and stamping the same
# document into it twice gives the same bytes.
# Usage: cross_stamp_test.sh MKDOCVIEW FOREIGN_DOCVIEW EMULATOR
set -euo pipefail
mkdocview=$1
reader=$2
emulator=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

printf 'fA note for Arm\nFirst line, see 1\\x0F3.\n\nThe \\x06end\\x05.\n' >"$scratch/note.txt"
"$mkdocview" --reader "$reader" "$scratch/note.txt" -o "$scratch/one" >/dev/null 2>&1
"$mkdocview" --reader "$reader" "$scratch/note.txt" -o "$scratch/two" >/dev/null 2>&1
cmp -s "$scratch/one" "$scratch/two" || { echo "FAIL: stamping twice gave different readers" >&2; exit 1; }
shown=$("$emulator" "$scratch/one")
[ "$shown" = $'First line, see 1.\n\nThe end.' ] || { echo "FAIL: the reader shows '$shown'" >&2; exit 1; }
{
  echo "fA long note for Arm"
  seq -f "Line %g of a document far larger than the image inside the program holds." 1 30000
} >"$scratch/long.txt"
"$mkdocview" --reader "$reader" "$scratch/long.txt" -o "$scratch/long" >/dev/null 2>&1
last=$("$emulator" "$scratch/long" | tail -n1)
[ "$last" = "Line 30000 of a document far larger than the image inside the program holds." ] ||
  { echo "FAIL: the long document's reader ends with '$last'" >&2; exit 1; }
echo "cross stamp: $(basename "$reader") stamped by this machine's mkdocview shows its document"
