# Precompiled Qt headers for every target that uses Qt.
#
# One precompiled header is built per kind of target (library or program;
# their code differs by -fPIC and -fPIE, which a precompiled header must
# match), per Qt set (Core alone, or Widgets and the rest) and for tests with
# GoogleTest; every other target of that kind reuses it (REUSE_FROM), so the
# Qt headers are parsed a handful of times per build instead of once per
# source. Sanitizer builds, targets with their own visibility and the fuzz
# targets compile as before: their flags differ from the shared header's.
#
# mes_apply_qt_pch() runs once, at the end of the top CMakeLists, over every
# target defined by then.

option(MES_PCH "Precompile the Qt headers shared by the targets" ON)

set(MES_PCH_DIR ${CMAKE_CURRENT_LIST_DIR})

function(_mes_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _mes_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Which Qt set TARGET's sources see: "widgets", "core" or "". Only links
# that bring include folders count: the target's own, then what its
# dependencies pass on (INTERFACE_LINK_LIBRARIES); a dependency's private
# links ($<LINK_ONLY:...>, or a shared library's LINK_LIBRARIES) give the
# target no Qt headers and no -fPIC, so a precompiled Qt header would not fit.
function(_mes_qt_reach target out)
  _mes_qt_reach_through(${target} LINK_LIBRARIES result ${target})
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(_mes_qt_reach_through target prop out)
  set(seen ${ARGN})
  set(result "")
  get_target_property(libs ${target} ${prop})
  if(NOT libs)
    set(libs "")
  endif()
  foreach(lib ${libs})
    if(lib MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    if(lib MATCHES "^Qt6::(Widgets|Gui|PrintSupport|Sql)$")
      set(${out} widgets PARENT_SCOPE)
      return()
    elseif(lib MATCHES "^Qt6::")
      set(result core)
    elseif(TARGET ${lib} AND NOT lib IN_LIST seen)
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported)
        list(APPEND seen ${lib})
        _mes_qt_reach_through(${lib} INTERFACE_LINK_LIBRARIES sub ${seen})
        if(sub STREQUAL "widgets")
          set(${out} widgets PARENT_SCOPE)
          return()
        elseif(sub STREQUAL "core")
          set(result core)
        endif()
      endif()
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The target that builds the shared header for KIND (lib or exe), SET and
# TEST (ON for GoogleTest); made on first use.
function(_mes_pch_producer kind set test out)
  set(name mes_pch_${kind}_${set})
  if(test)
    string(APPEND name _test)
  endif()
  if(NOT TARGET ${name})
    set(src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    if(kind STREQUAL "exe")
      file(WRITE ${src} "int main() { return 0; }\n")
      add_executable(${name} EXCLUDE_FROM_ALL ${src})
    else()
      file(WRITE ${src} "// The precompiled header's own source.\n")
      add_library(${name} STATIC EXCLUDE_FROM_ALL ${src})
    endif()
    # Qt's include folders and its flags, but not its QT_<MODULE>_LIB
    # defines: a precompiled header is used only where every define it was
    # made with is set the same, and each target links its own modules. No
    # header of the set tests those defines.
    set(modules Core)
    if(set STREQUAL "widgets")
      list(APPEND modules Gui Widgets Sql)
    endif()
    foreach(m ${modules})
      target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::${m},INTERFACE_INCLUDE_DIRECTORIES>)
      # The program kind links (the header's objects name Qt's version tag).
      target_link_libraries(${name} PRIVATE $<TARGET_LINKER_FILE:Qt6::${m}>)
    endforeach()
    target_compile_options(${name} PRIVATE -fPIC)
    target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
    set(headers ${MES_PCH_DIR}/mes_qt_pch_${set}.h)
    if(test)
      target_link_libraries(${name} PRIVATE GTest::gtest)
      list(APPEND headers <gtest/gtest.h>)
    endif()
    target_include_directories(${name} PRIVATE ${MES_PCH_DIR})
    target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${headers}>")
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(mes_apply_qt_pch)
  if(NOT MES_PCH)
    return()
  endif()
  _mes_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(kind exe)
    elseif(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      set(kind lib)
    else()
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    get_target_property(own_pch ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(t MATCHES "_asan$|^mes_pch_" OR dir MATCHES "/fuzz$" OR visibility OR own_pch OR reused)
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    if(NOT sources MATCHES "\\.cpp")
      continue()
    endif()
    _mes_qt_reach(${t} set ${t})
    if(NOT set)
      continue()
    endif()
    set(test OFF)
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs MATCHES "GTest::")
      set(test ON)
    endif()
    _mes_pch_producer(${kind} ${set} ${test} producer)
    target_precompile_headers(${t} REUSE_FROM ${producer})
  endforeach()
endfunction()
