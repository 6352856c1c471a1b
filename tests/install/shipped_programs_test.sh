#!/usr/bin/env bash
# The programs as they ship, from their ELF headers: docview and advert static (no shared
# library, no program interpreter), all three position-independent with full RELRO, a
# non-executable stack, the stack protector and fortified C library calls; no build folder
# named in a program or its debug file; the same document stamped twice gives the same reader.
# Usage: shipped_programs_test.sh RELEASE_DIR SOURCE_DIR
set -euo pipefail
release=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
bin="$release/bin"
. "$source/tests/install/failures.sh"

# The fortified call each program's own code makes (std::fprintf, std::snprintf).
declare -A fortified=([docview]=__fprintf_chk [advert]=__fprintf_chk [mkdocview]=__snprintf_chk)
for program in docview advert mkdocview; do
  file="$bin/$program"
  [ -f "$file" ] || { fail "$file is missing"; continue; }
  headers=$(readelf -hlW "$file" 2>/dev/null)  # a static program's missing interpreter is no error
  dynamic=$(readelf -dW "$file" 2>/dev/null)
  if [ "$program" != mkdocview ]; then
    grep -q '(NEEDED)' <<<"$dynamic" && fail "$program needs shared libraries: $(grep NEEDED <<<"$dynamic")"
    grep -q 'INTERP' <<<"$headers" && fail "$program has a program interpreter"
  fi
  grep -q 'Type: *DYN' <<<"$headers" && grep -q 'Flags: .*PIE' <<<"$dynamic" ||
    fail "$program is not position-independent"
  grep -q 'GNU_RELRO' <<<"$headers" && grep -q 'BIND_NOW' <<<"$dynamic" ||
    fail "$program lacks full RELRO (GNU_RELRO and BIND_NOW)"
  stack=$(grep 'GNU_STACK' <<<"$headers" || true)
  [ -n "$stack" ] && ! grep -q 'RWE' <<<"$stack" || fail "$program's stack is executable: $stack"

  # Its own code, from the debug file: every compile unit with the stack protector, and the
  # fortified form of the C library call it makes.
  debug="$file.debug"
  [ -f "$debug" ] || { fail "$debug is missing"; continue; }
  producers=$(readelf --debug-dump=info "$debug" 2>/dev/null | grep 'DW_AT_producer' || true)
  [ -n "$producers" ] || fail "$program's debug file names no compiler"
  unprotected=$(grep -vc -- '-fstack-protector-strong' <<<"$producers" || true)
  [ "$unprotected" -eq 0 ] || fail "$unprotected compile units of $program lack -fstack-protector-strong"
  symbols=$(readelf -sW "$debug" 2>/dev/null)  # a debug file has no interpreter to name
  grep -qw -- "${fortified[$program]}" <<<"$symbols" ||
    fail "$program has no ${fortified[$program]}: not built with _FORTIFY_SOURCE"

  for folder in "$source" "$release"; do
    for f in "$file" "$debug"; do
      grep -qaF "$folder" "$f" && fail "$f names the build folder $folder"
    done
  done
done

# Stamping is deterministic and depends on nothing but the document: the same text from two
# folders under two names gives the same reader.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/one" "$scratch/two"
printf 'fA note\nFirst line, see 1\\x0F3.\n\nThe \\x06end\\x05.\n' >"$scratch/one/note.txt"
cp "$scratch/one/note.txt" "$scratch/two/other.txt"
"$bin/mkdocview" "$scratch/one/note.txt" -o "$scratch/one/reader" >"$scratch/stamp.log" 2>&1
(cd "$scratch/two" && "$bin/mkdocview" other.txt -o reader-again) >>"$scratch/stamp.log" 2>&1
cmp "$scratch/one/reader" "$scratch/two/reader-again" || fail "stamping twice gave different readers"
[ "$("$scratch/one/reader")" = $'First line, see 1.\n\nThe end.' ] || fail "the stamped reader's text"

end_checks "shipped programs: all checks passed"
