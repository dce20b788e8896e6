#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# one of them for a number of seconds.
#   scripts/fuzz.sh TARGET [SECONDS] [extra libFuzzer options...]
# The corpus lives in $MES_FUZZ_DIR/corpus/TARGET (default build-fuzz/corpus);
# crashes are written to $MES_FUZZ_DIR/artifacts/TARGET/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz.sh TARGET [SECONDS] [libFuzzer options]}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))

build=${MES_FUZZ_BUILD_DIR:-$top/build-fuzz}
fuzz_dir=${MES_FUZZ_DIR:-$build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMES_FUZZ=ON -DMES_BUILD_TESTS=OFF -DMES_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "$target" -j "${MES_FUZZ_JOBS:-4}"

corpus="$fuzz_dir/corpus/$target"
artifacts="$fuzz_dir/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
# Seed inputs kept in the repository, when a target has any.
seeds="$top/tests/fixtures/fuzz/$target"
[ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true

exec "$build/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$artifacts/" \
  -print_final_stats=1 "$@" "$corpus"
