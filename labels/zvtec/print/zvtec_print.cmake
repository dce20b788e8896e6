# The print job and the preview of ZvTecLib, as static libraries on top of
# zvtec_core: zvtec_print (commands, graphics, pictures, text, spooling; Qt
# Gui for QImage and fonts) and zvtec_preview (the dialog; Qt Widgets).
# Included from labels/zvtec/CMakeLists.txt.

set(ZVTEC_PRINT_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZVTEC_PREVIEW_DIR ${CMAKE_CURRENT_LIST_DIR}/../preview)

add_library(zvtec_print STATIC
  ${ZVTEC_PRINT_DIR}/tec_commands.cpp
  ${ZVTEC_PRINT_DIR}/font_table.cpp
  ${ZVTEC_PRINT_DIR}/graphic_compression.cpp
  ${ZVTEC_PRINT_DIR}/label_objects.cpp
  ${ZVTEC_PRINT_DIR}/glyph_renderer.cpp
  ${ZVTEC_PRINT_DIR}/qt_glyph_renderer.cpp
  ${ZVTEC_PRINT_DIR}/pcx_reader.cpp
  ${ZVTEC_PRINT_DIR}/picture_loader.cpp
  ${ZVTEC_PRINT_DIR}/print_job.cpp
  ${ZVTEC_PRINT_DIR}/spool.cpp
  ${ZVTEC_PRINT_DIR}/label_jobs.cpp
)
target_include_directories(zvtec_print PUBLIC ${ZVTEC_PRINT_DIR})
target_link_libraries(zvtec_print PUBLIC zvtec_core Qt6::Gui PRIVATE mes_platform)
set_target_properties(zvtec_print PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(zvtec_preview STATIC
  ${ZVTEC_PREVIEW_DIR}/label_painter.cpp
  ${ZVTEC_PREVIEW_DIR}/preview_dialog.cpp
)
target_include_directories(zvtec_preview PUBLIC ${ZVTEC_PREVIEW_DIR})
target_link_libraries(zvtec_preview PUBLIC zvtec_print Qt6::Widgets)
set_target_properties(zvtec_preview PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# The print core again under ASan and UBSan, for the tests of its byte work
# (commands, compression, the PCX reader).
if(MES_SANITIZE_TESTS AND TARGET zvtec_core_asan)
  get_target_property(ZVTEC_PRINT_SOURCES zvtec_print SOURCES)
  mes_sanitized_static_library(zvtec_print_asan
    SOURCES ${ZVTEC_PRINT_SOURCES}
    LIBS zvtec_core_asan Qt6::Gui mes_platform
    INCLUDES ${ZVTEC_PRINT_DIR})
endif()
