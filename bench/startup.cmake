# The programs' start-up, each run a new process of the built program with a probe preloaded.
if(TARGET TovicMES AND TARGET Floorpost AND TARGET mes_test_db)
  add_library(startup_probe SHARED ${CMAKE_CURRENT_SOURCE_DIR}/startup_probe.cpp)
  target_link_libraries(startup_probe PRIVATE Qt6::Widgets)
  mes_add_bench(bench_startup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_startup.cpp LIBS mes_test_db Qt6::Sql)
  add_dependencies(bench_startup TovicMES Floorpost startup_probe)
  target_compile_definitions(bench_startup PRIVATE
      "MES_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\""
      "MES_TOVICMES=\"$<TARGET_FILE:TovicMES>\""
      "MES_FLOORPOST=\"$<TARGET_FILE:Floorpost>\""
      "MES_STARTUP_PROBE=\"$<TARGET_FILE:startup_probe>\"")
endif()
