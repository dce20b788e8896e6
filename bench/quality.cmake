# The office's reports, pass rates, tracing and repair statistics over a history of a million steps.
if(TARGET mes_quality_rules AND TARGET mes_repair_rules AND TARGET mes_test_db)
  mes_add_bench(bench_quality SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_quality.cpp
                LIBS mes_quality_rules mes_repair_rules mes_test_db)
endif()
