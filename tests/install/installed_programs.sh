# Checks of an installed tree, shared by the install and the package tests (sourced).
# check_installed_tree ROOT PREFIX VERSION BUILD_DIR SOURCE_DIR SCRATCH: the three programs
# stripped in ROOT/PREFIX/bin and working from there, the man pages, the sample manual. Each
# failed check counts with fail (tests/install/failures.sh, sourced before this file).

check_installed_tree() {
  local root=$1 prefix=$2 version=$3 build=$4 source=$5 scratch=$6
  local bin="$root$prefix/bin"

  local program sections
  for program in docview advert mkdocview; do
    if [ ! -x "$bin/$program" ]; then
      fail "$bin/$program is missing or not executable"
      continue
    fi
    sections=$(readelf -S --wide "$bin/$program")
    grep -qE '\.debug_info|\.symtab' <<<"$sections" && fail "$program is not stripped"
    # mkdocview gains --version separately; where its usage names it, it is checked too.
    [ "$program" = mkdocview ] && ! "$bin/$program" --help | grep -q -- --version && continue
    [ "$("$bin/$program" --version)" = "$program $version" ] ||
      fail "$program --version says '$("$bin/$program" --version)', not '$program $version'"
  done
  [ -z "$(find "$root" -name '*.debug')" ] || fail "debug files were installed"

  local page
  for page in docview mkdocview advert; do
    page="$root$prefix/share/man/man1/$page.1.gz"
    if ! gzip -t "$page" 2>/dev/null; then
      fail "$page is missing or not gzip"
    elif ! LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME$'; then
      fail "$page does not render"
    fi
  done
  cmp -s "$root$prefix/share/doc/docview/sample_document.txt" "$source/image/sample_document.txt" ||
    fail "the sample manual's source is not in share/doc/docview"

  # The installed docview shows the same document as the one built.
  "$bin/docview" >"$scratch/installed.txt" || fail "installed docview failed"
  "$build/bin/docview" >"$scratch/built.txt"
  [ -s "$scratch/built.txt" ] && cmp -s "$scratch/installed.txt" "$scratch/built.txt" ||
    fail "installed docview's plain text differs from the built one's"

  # The installed mkdocview stamps the installed docview beside it, which is stripped.
  printf 'fA stamped note\nFirst line, see 1\\x0F3.\n\nThe \\x06end\\x05.\n' >"$scratch/note.txt"
  if "$bin/mkdocview" "$scratch/note.txt" -o "$scratch/note" 2>"$scratch/stamp.err"; then
    [ "$("$scratch/note")" = $'First line, see 1.\n\nThe end.' ] ||
      fail "the stamped reader shows '$("$scratch/note")'"
    [ "$(stat -c %s "$scratch/note")" = "$(stat -c %s "$bin/docview")" ] ||
      fail "the stamped reader is not a copy of the installed docview"
  else
    fail "installed mkdocview could not stamp: $(cat "$scratch/stamp.err")"
  fi
  "$bin/mkdocview" --check "$root$prefix/share/doc/docview/sample_document.txt" ||
    fail "the installed sample manual does not pass mkdocview --check"
  return 0
}
