# The check-in of Floorpost's stations, 1 to 32 at once, against a hand-written transaction.
if(TARGET mes_station AND TARGET mes_station_fixture AND TARGET mes_test_db)
  mes_add_bench(bench_checkin SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_checkin.cpp
                LIBS mes_station mes_station_fixture mes_test_db)
endif()
# The client's instructions per check-in of both paths, under callgrind.
if(TARGET mes_station AND TARGET mes_station_fixture AND TARGET mes_test_db)
  mes_add_bench(bench_checkin_cost SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_checkin_cost.cpp
                LIBS mes_station mes_station_fixture mes_test_db)
endif()
