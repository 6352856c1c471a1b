# The failure count of a shell test, shared by the install, package and build tests (sourced).
# fail MESSAGE reports a failed check and counts it; the test goes on with the next check.
# end_checks SUMMARY ends the test: exit code 1 after any failure, else SUMMARY printed.
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

end_checks() {
  [ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
  echo "$1"
}
