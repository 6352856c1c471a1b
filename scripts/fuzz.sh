#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz and runs each one.
#   scripts/fuzz.sh SECONDS        run every target for SECONDS seconds
#   scripts/fuzz.sh --smoke        run every target for a fixed number of executions
#                                  (FUZZ_SMOKE_RUNS, default 3000) from its seed corpus, a few
#                                  seconds each; skipped quietly when clang is not installed
# New inputs go to build/fuzz/corpus/NAME; the seed corpus in fuzz/corpus/NAME is only read.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
fuzz_dir=build/fuzz
jobs=$(nproc)
mode=${1:-60}

if ! command -v clang++ >/dev/null 2>&1; then
  if [ "$mode" = --smoke ]; then echo "fuzz: clang++ not found, fuzz targets skipped"; exit 0; fi
  echo "fuzz: clang++ is needed" >&2; exit 1
fi

cmake -S . -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDOCVIEW_FUZZ=ON -DDOCVIEW_TESTS=OFF >/dev/null
cmake --build "$fuzz_dir" -j "$jobs"

limit=(-max_total_time="$mode")
[ "$mode" = --smoke ] && limit=(-runs="${FUZZ_SMOKE_RUNS:-3000}")
status=0
for target in fuzz/*_fuzz.cpp; do
  name=$(basename "$target" _fuzz.cpp)
  seeds=fuzz/corpus/$name
  work=$fuzz_dir/corpus/$name
  mkdir -p "$work" "$seeds"
  echo "fuzz: $name (${limit[*]})"
  # Leaks are not this run's concern (the sanitizer build of the tests checks them).
  if ! ASAN_OPTIONS=detect_leaks=0 "$fuzz_dir/bin/${name}_fuzz" "${limit[@]}" \
      -print_final_stats=1 -artifact_prefix="$fuzz_dir/$name-" "$work" "$seeds" \
      >"$fuzz_dir/$name.log" 2>&1; then
    echo "fuzz: $name FAILED, see $fuzz_dir/$name.log" >&2
    tail -n 40 "$fuzz_dir/$name.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units" "$fuzz_dir/$name.log" | sed "s/^/fuzz: $name /" || true
  fi
done
exit $status
