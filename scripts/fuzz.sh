#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs
# one of them.
#   scripts/fuzz.sh TARGET [SECONDS] [extra libFuzzer options...]
# By hand it explores: the corpus lives on in $MES_FUZZ_DIR/corpus/TARGET
# (default build-fuzz/corpus) and grows from run to run, and each run of
# SECONDS (default 60) takes a seed of its own.
# With MES_FUZZ_RUNS=N (the test command) a run is the same each time: a
# fresh corpus of the seeds kept in the repository only, removed afterwards,
# the fixed seed MES_FUZZ_SEED (default 1), exactly N inputs whatever the
# machine's speed, and no mutation taken from compared values (pointers
# among them, which move from run to run). SECONDS is then not used.
# Crashes are written to $MES_FUZZ_DIR/artifacts/TARGET/ either way.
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

artifacts="$fuzz_dir/artifacts/$target"
mkdir -p "$artifacts"
# Seed inputs kept in the repository, when a target has any.
seeds="$top/tests/fixtures/fuzz/$target"

if [ -n "${MES_FUZZ_RUNS:-}" ]; then
  corpus=$(mktemp -d "${TMPDIR:-/tmp}/mes-fuzz-$target.XXXXXX")
  trap 'rm -rf "$corpus"' EXIT
  if [ -d "$seeds" ]; then cp "$seeds"/* "$corpus"/; fi
  # Qt's hashes in one order; the corpus is not read again while running.
  QT_HASH_SEED=0 "$build/fuzz/$target" -runs="$MES_FUZZ_RUNS" -seed="${MES_FUZZ_SEED:-1}" \
    -use_cmp=0 -reload=0 -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$corpus"
  exit
fi

corpus="$fuzz_dir/corpus/$target"
mkdir -p "$corpus"
[ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true

exec "$build/fuzz/$target" -max_total_time="$seconds" -artifact_prefix="$artifacts/" \
  -print_final_stats=1 "$@" "$corpus"
