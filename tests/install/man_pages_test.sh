#!/usr/bin/env bash
# The man pages render without a single warning, have the usual sections and the project's
# version, and name every option and setting that the programs' own --help names.
# Usage: man_pages_test.sh BUILD_DIR PROJECT_VERSION
set -euo pipefail
build=$1
version=$2
export LC_ALL=C.UTF-8 MANWIDTH=80 MAN_DISABLE_SECCOMP=1
. "$(dirname "${BASH_SOURCE[0]}")/failures.sh"

for program in docview mkdocview advert; do
  page="$build/man/$program.1"
  [ -f "$page" ] || { fail "$page is missing"; continue; }

  warnings=$(groff -man -ww -z "$page" 2>&1 >/dev/null || echo "groff failed")
  [ -z "$warnings" ] || fail "groff warns about $program.1: $warnings"
  rendered=$(man --warnings=w -l "$page" 2>"$build/man/$program.man-errors") ||
    fail "man -l $program.1 failed"
  [ -s "$build/man/$program.man-errors" ] &&
    fail "man -l warns about $program.1: $(cat "$build/man/$program.man-errors")"
  rm -f "$build/man/$program.man-errors"
  if command -v mandoc >/dev/null; then
    lint=$(mandoc -Tlint -W warning "$page" 2>&1) || fail "mandoc finds faults in $program.1: $lint"
  fi

  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES \
                 "SEE ALSO"; do
    grep -qx "$section" <<<"$rendered" || fail "$program.1 has no $section section"
  done
  grep -q "^${program^^}(1) .* ${program^^}(1)\$" <<<"$rendered" || fail "$program.1 header"
  grep -q "docview $version " <<<"$rendered" || fail "$program.1 does not carry version $version"
  grep -q "^       $program - " <<<"$rendered" || fail "$program.1 NAME line is not '$program - ...'"

  # Every option and setting the program's --help names is in its page, spelt with plain
  # hyphens (a hyphen typed as such would render as a typographic one and not paste).
  help=$("$build/bin/$program" --help)
  words=$(grep -oE '(^|[[:space:]([])--?[a-z][a-z0-9-]*' <<<"$help" | sed 's/^[[:space:]([]//')
  words+=" $(grep -oE '\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b' <<<"$help" || true)"
  for word in $words --help --version; do
    grep -qF -- "$word" <<<"$rendered" || fail "$program.1 does not name $word"
  done
done

end_checks "man pages: all checks passed"
