# Small helpers shared by every folder's CMakeLists.

set(MES_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# mes_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [QT_MAIN] [SANITIZE])
# One GoogleTest executable; each TEST becomes its own CTest entry.
# LABELS "db" marks tests that run against every configured engine.
# SANITIZE also builds NAME_asan with AddressSanitizer and UBSan over the same
# sources; its LIBS must then name sanitizer builds of the libraries under test
# through SANITIZE_LIBS. QT_MAIN runs the tests inside a QApplication
# (offscreen), for widgets and anything else that needs one.
function(mes_add_test)
  cmake_parse_arguments(T "SANITIZE;QT_MAIN" "NAME" "SOURCES;LIBS;LABELS;SANITIZE_LIBS;DEFINES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT_MAIN)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} mes_test_qt_main GTest::gtest)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE ${T_DEFINES}
      MES_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
      MES_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  # gtest_discover_tests writes each property value unquoted, so a value must
  # hold no list: several labels become one ("labels-tagpress"; ctest -L
  # matches any part of it) and an empty one is left out.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  string(JOIN "-" label ${T_LABELS})
  if(label)
    list(APPEND props LABELS "${label}")
  endif()
  gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ${props}
      DISCOVERY_TIMEOUT 60)
  if(T_SANITIZE AND MES_SANITIZE_TESTS)
    add_executable(${T_NAME}_asan ${T_SOURCES})
    target_compile_options(${T_NAME}_asan PRIVATE ${MES_SANITIZE_FLAGS})
    target_link_options(${T_NAME}_asan PRIVATE ${MES_SANITIZE_FLAGS})
    target_link_libraries(${T_NAME}_asan PRIVATE ${T_SANITIZE_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${T_NAME}_asan PRIVATE ${T_DEFINES}
        MES_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
        MES_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
    string(JOIN "-" asan_label ${T_LABELS} asan)
    set(asan_props LABELS "${asan_label}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    gtest_discover_tests(${T_NAME}_asan
        DISCOVERY_MODE PRE_TEST
        TEST_SUFFIX ".asan"
        PROPERTIES ${asan_props}
        DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# mes_sanitized_copy(target) -> target_asan: a static library built from the
# same sources and settings as TARGET, with the sanitizer flags.
function(mes_sanitized_static_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS;INCLUDES;DEFINES" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_compile_options(${name} PUBLIC ${MES_SANITIZE_FLAGS})
  target_link_options(${name} PUBLIC ${MES_SANITIZE_FLAGS})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  target_include_directories(${name} PUBLIC ${L_INCLUDES})
  target_compile_definitions(${name} PUBLIC ${L_DEFINES})
endfunction()
