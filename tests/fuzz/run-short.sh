#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short, bounded time. Fails when any
# target finds a crash, a leak, undefined behaviour or a broken property; the input that did it is
# kept under $BUILD/fuzz-artifacts/<target>/.
#
#   tests/fuzz/run-short.sh                 # every target, FUZZ_SECONDS (default 12) each
#   FUZZ_SECONDS=300 tests/fuzz/run-short.sh fuzz_xt_items
#
# Without clang-14 it says so and succeeds: the fuzzers are an extra net, not a build requirement.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${TELUMA_FUZZ_BUILD:-$ROOT/build-fuzz}"
SECONDS_EACH="${FUZZ_SECONDS:-12}"
ALL_TARGETS=(fuzz_json fuzz_xt_items fuzz_xt_categories fuzz_state_files fuzz_favorites fuzz_details)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")

if ! command -v clang++-14 >/dev/null || ! command -v clang-14 >/dev/null; then
  echo "fuzz: clang-14 not found, skipped (scripts/bootstrap installs it)"
  exit 0
fi

mkdir -p "$BUILD"
if [ ! -f "$BUILD/build.ninja" ]; then
  # -O1 with line tables: the usual fuzzing trade between build time, speed and readable traces.
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DTELUMA_FUZZ=ON -DTELUMA_SANITIZE=ON -DTELUMA_BUILD_TESTS=OFF >"$BUILD/configure.log" 2>&1 \
    || { cat "$BUILD/configure.log"; exit 1; }
fi
# The decoders build under clang with -Wall -Wextra -Werror as part of this (fuzz_decoders).
ninja -C "$BUILD" "${TARGETS[@]}" >"$BUILD/fuzz-build.log" 2>&1 \
  || { tail -50 "$BUILD/fuzz-build.log"; exit 1; }

failed=()
for t in "${TARGETS[@]}"; do
  seeds="$ROOT/tests/fuzz/corpus/$t"
  # New inputs go to a working corpus in the build folder; the committed seeds stay hand-written.
  work="$BUILD/fuzz-corpus/$t"
  artifacts="$BUILD/fuzz-artifacts/$t"
  mkdir -p "$work" "$artifacts"
  log="$BUILD/fuzz-$t.log"
  set +e
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$BUILD/tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds" >"$log" 2>&1
  rc=$?
  set -e
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  if [ $rc -ne 0 ]; then
    echo "fuzz: $t FAILED after $execs runs (log: $log)"
    grep -E 'ERROR|property failed|runtime error|Test unit written' "$log" | head -5
    failed+=("$t")
  else
    echo "fuzz: $t ok, $execs runs in ${SECONDS_EACH}s, corpus $(ls "$work" | wc -l) inputs"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${#failed[@]} target(s) failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: all ${#TARGETS[@]} targets ok"
