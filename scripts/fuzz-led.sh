#!/usr/bin/env bash
# Builds Lumacast's libFuzzer target with clang (AddressSanitizer, UBSan) and
# runs it for a number of seconds.
#   scripts/fuzz-led.sh [SECONDS] [extra libFuzzer options...]
# Work folder: $LED_FUZZ_DIR (default build-fuzz-led/): the binary, corpus/
# and artifacts/ (crashes).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
dir=${LED_FUZZ_DIR:-$top/build-fuzz-led}
mkdir -p "$dir/corpus" "$dir/artifacts"

clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer \
  -fno-sanitize-recover=undefined -I"$top/led" \
  "$top/fuzz/led/fuzz_led_receive.cpp" "$top/led/frame.cpp" "$top/led/packet.cpp" "$top/led/link_protocol.cpp" \
  -o "$dir/fuzz_led_receive"

seeds="$top/tests/fixtures/led/fuzz"
[ -d "$seeds" ] && cp -n "$seeds"/* "$dir/corpus"/ 2>/dev/null || true

exec "$dir/fuzz_led_receive" -max_total_time="$seconds" -artifact_prefix="$dir/artifacts/" \
  -print_final_stats=1 "$@" "$dir/corpus"
