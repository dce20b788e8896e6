#!/bin/sh
# The compiler launcher: runs its arguments (ccache, the compiler and its
# options) with the sloppiness that lets ccache cache sources compiled
# against a precompiled header; without it their defines and the header's
# time stamps make every such compile a miss.
CCACHE_SLOPPINESS=pch_defines,time_macros${CCACHE_SLOPPINESS:+,$CCACHE_SLOPPINESS}
export CCACHE_SLOPPINESS
exec "$@"
