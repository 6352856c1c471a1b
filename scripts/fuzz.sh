#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz and runs them side by side, one per
# core (up to nproc at once; more targets than cores wait for a free one).
#   scripts/fuzz.sh SECONDS        run every target for SECONDS seconds
#   scripts/fuzz.sh --smoke        run every target from its seed corpus alone for a fixed
#                                  number of executions (FUZZ_SMOKE_RUNS, default 3000) or at
#                                  most FUZZ_SMOKE_SECONDS (default 10); skipped quietly when
#                                  clang is not installed
#   FUZZ_TARGETS="frame reader"    only these targets
# A finding ends only its own target; the others run on. The summary gives each target's
# result, executions and final coverage; the exit status is 1 when any target failed.
# New inputs go to build/fuzz/corpus/NAME; the seed corpus in fuzz/corpus/NAME is only read.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
fuzz_dir=build/fuzz
cores=$(nproc)
mode=${1:-60}

if ! command -v clang++ >/dev/null 2>&1; then
  if [ "$mode" = --smoke ]; then echo "fuzz: clang++ not found, fuzz targets skipped"; exit 0; fi
  echo "fuzz: clang++ is needed" >&2; exit 1
fi

cmake -S . -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDOCVIEW_FUZZ=ON -DDOCVIEW_TESTS=OFF >/dev/null
cmake --build "$fuzz_dir" -j "$cores" >/dev/null

limit=(-max_total_time="$mode")
[ "$mode" = --smoke ] && limit=(-runs="${FUZZ_SMOKE_RUNS:-3000}" -max_total_time="${FUZZ_SMOKE_SECONDS:-10}")

names=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<<"$FUZZ_TARGETS"
else
  for target in fuzz/*_fuzz.cpp; do names+=("$(basename "$target" _fuzz.cpp)"); done
fi

run_target() {
  local name=$1 work=$fuzz_dir/corpus/$1 seeds=fuzz/corpus/$1
  # The smoke run starts from the seeds alone, whatever longer runs have gathered.
  if [ "$mode" = --smoke ]; then work=$fuzz_dir/smoke-corpus/$1; rm -rf "$work"; fi
  mkdir -p "$work" "$seeds"
  rm -f "$fuzz_dir/$name-"crash-* "$fuzz_dir/$name-"leak-* "$fuzz_dir/$name-"timeout-* \
    "$fuzz_dir/$name-"oom-*
  # Leaks are not this run's concern (the sanitizer build of the tests checks them).
  local rc=0
  # A unit that runs for a minute is a finding (a hang), not a wait to the end of the run.
  ASAN_OPTIONS=detect_leaks=0 "$fuzz_dir/bin/${name}_fuzz" "${limit[@]}" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$fuzz_dir/$name-" "$work" "$seeds" >"$fuzz_dir/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$fuzz_dir/$name.status"
}

echo "fuzz: ${names[*]} (${limit[*]}, up to $cores at once)"
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
  rm -f "$fuzz_dir/$name.status"
  run_target "$name" &
done
wait

status=0
for name in "${names[@]}"; do
  log=$fuzz_dir/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -oE '(DONE|pulse|NEW|REDUCE|INITED) +cov: [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+$' || true)
  if [ "$(cat "$fuzz_dir/$name.status" 2>/dev/null)" = 0 ]; then
    echo "fuzz: $name ok, ${runs:-?} runs, coverage ${cov:-?}"
  else
    status=1
    found=("$fuzz_dir/$name-"*)
    echo "fuzz: $name FAILED after ${runs:-?} runs, see $log ${found[*]}" >&2
    grep -m 2 -E 'does not hold|^SUMMARY|runtime error' "$log" >&2 || true
  fi
done
exit $status
