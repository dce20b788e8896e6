if(TARGET mes_db AND TARGET mes_test_db)
  mes_add_bench(bench_step_save SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_step_save.cpp
                LIBS mes_db mes_test_db)
endif()
