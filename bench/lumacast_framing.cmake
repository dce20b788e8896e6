if(TARGET lumacast_core)
  mes_add_bench(bench_lumacast_framing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_lumacast_framing.cpp
                LIBS lumacast_core)
endif()
