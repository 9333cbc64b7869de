#!/bin/sh
# make fuzz: builds the libFuzzer targets with clang in build-fuzz and runs
# each for FUZZ_SECONDS (default 60). Inputs found on the way stay in
# build-fuzz/corpus; crashers are copied to tests/fuzz/regressions/<target>/
# so that `make test` replays them, and the script then fails.
#   FUZZ_SECONDS=10 tools/fuzz.sh              all targets
#   tools/fuzz.sh read_line door_config        some of them
set -eu
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DSATCHEL_FUZZ=ON -DSATCHEL_WERROR=ON >/dev/null
cmake --build "$BUILD" --target fuzz_targets -j "$JOBS"

if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(cd tests/fuzz && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
fi

# The targets' scratch directories, also those a crash leaves behind.
export TMPDIR="$(pwd)/$BUILD/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

status=0
summary=""
for t in $targets; do
  bin="$BUILD/${t}_fuzz"
  [ -x "$bin" ] || { echo "fuzz: no target $t" >&2; exit 2; }
  work="$BUILD/corpus/$t"
  crashes="$BUILD/crashes/$t"
  mkdir -p "$work" "$crashes"
  seeds="tests/fuzz/corpus/$t"
  log="$BUILD/fuzz-$t.log"
  echo "fuzz: $t for ${SECONDS_EACH}s"
  # New inputs go to the first directory only: the seeds stay as committed.
  set +e
  "$bin" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "$seeds" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  found=$(find "$crashes" -type f | wc -l)
  summary="$summary
  $t: ${runs:-?} executions, exit $rc, $found crasher(s)"
  if [ "$found" -gt 0 ] || [ "$rc" -ne 0 ]; then
    status=1
    mkdir -p "tests/fuzz/regressions/$t"
    find "$crashes" -type f -exec cp {} "tests/fuzz/regressions/$t/" \;
    tail -n 40 "$log" >&2
    echo "fuzz: $t failed; crashers copied to tests/fuzz/regressions/$t/ (log: $log)" >&2
  fi
done
rm -rf "$TMPDIR"
echo "fuzz summary:$summary"
exit $status
