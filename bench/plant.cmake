# A plant of 10 lines x 20 station PCs checking in on PostgreSQL, at the plant's pace and flat out.
if(TARGET mes_station AND TARGET mes_station_fixture AND TARGET mes_test_db)
  mes_add_bench(bench_plant SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_plant.cpp
                LIBS mes_station mes_station_fixture mes_test_db)
endif()
