find_library(ZINT_LIBRARY_BENCH zint)
find_path(ZINT_INCLUDE_DIR_BENCH zint.h)
if(TARGET zvtec_core AND ZINT_LIBRARY_BENCH AND ZINT_INCLUDE_DIR_BENCH)
  mes_add_bench(bench_zvtec_encoding SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_zvtec_encoding.cpp
                LIBS zvtec_core ${ZINT_LIBRARY_BENCH})
  target_include_directories(bench_zvtec_encoding PRIVATE ${ZINT_INCLUDE_DIR_BENCH})
endif()
