#!/usr/bin/env bash
# Sourced by run.sh and run-floorpost.sh: builds the programs of $target
# (one or more names) into $build only when one is missing or a source is
# newer than it, so a start takes no set-up check, configure or build check
# when nothing changed. The build
# uses MES_JOBS jobs (default: the CPUs, at most 4), leaving the machine usable.
# Expects: top (the source folder), build, target.
mes_build_if_needed() {
  local t stale=
  for t in $target; do
    mes_program_is_fresh "$build/apps/$t" || stale=1
  done
  [ -z "$stale" ] && return 0
  bash "$top/scripts/setup.sh"
  local cpus jobs
  cpus=$(nproc)
  jobs=${MES_JOBS:-$(( cpus < 4 ? cpus : 4 ))}
  [ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  # shellcheck disable=SC2086 # one or more target names
  cmake --build "$build" --target $target -j "$jobs"
}

# True when the program BIN is there and no source is newer than it.
mes_program_is_fresh() {
  local bin=$1
  [ -x "$bin" ] && [ -z "$(find "$top/CMakeLists.txt" "$top/cmake" "$top/apps" "$top/core" "$top/common" \
        "$top/business" "$top/db" "$top/production" "$top/station" "$top/labels" "$top/led" "$top/platform" \
        -newer "$bin" \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name 'CMakeLists.txt' -o -name '*.cmake' \
        -o -name '*.map' \) -print -quit 2>/dev/null)" ]
}
