#!/usr/bin/env bash
# Sourced by run.sh and run-floorpost.sh: builds TARGET into $build only when
# the program is missing or a source is newer than it, so a start takes no
# set-up check, configure or build check when nothing changed. The build
# uses MES_JOBS jobs (default: the CPUs, at most 4), leaving the machine usable.
# Expects: top (the source folder), build, target.
mes_build_if_needed() {
  local bin="$build/apps/$target"
  if [ -x "$bin" ] && [ -z "$(find "$top/CMakeLists.txt" "$top/cmake" "$top/apps" "$top/core" "$top/common" \
        "$top/business" "$top/db" "$top/production" "$top/station" "$top/labels" "$top/led" "$top/platform" \
        -newer "$bin" \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name 'CMakeLists.txt' -o -name '*.cmake' \
        -o -name '*.map' \) -print -quit 2>/dev/null)" ]; then
    return 0
  fi
  bash "$top/scripts/setup.sh"
  local cpus jobs
  cpus=$(nproc)
  jobs=${MES_JOBS:-$(( cpus < 4 ? cpus : 4 ))}
  [ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target "$target" -j "$jobs"
}
