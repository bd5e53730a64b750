# Sheet composition for lamelor-export: labels, registration marks, mirror,
# tiles, nesting and contact sheets over the core's one-bit slice bitmaps.
add_library(lamelor_sheets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_blit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_composer.cpp
)
target_include_directories(lamelor_sheets PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lamelor_sheets PUBLIC lamelor_slicer lamelor_print)

add_executable(sheet_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/sheet_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/sheet_blit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/sheet_composer_test.cpp
)
# The text table after every library that calls Texts().
target_link_libraries(sheet_tests PRIVATE lamelor_sheets lamelor_slicer lamelor_print lamelor_model lamelor_texts_en
  GTest::gtest_main)
target_compile_definitions(sheet_tests PRIVATE LAMELOR_MODELS_DIR="${LAMELOR_MODELS_DIR}")
include(GoogleTest)
gtest_discover_tests(sheet_tests DISCOVERY_TIMEOUT 60)

# The options through the built program (files, names, messages, pixels).
if(TARGET lamelor_export_core)
  add_executable(sheet_program_tests ${CMAKE_CURRENT_LIST_DIR}/tests/sheet_program_test.cpp)
  target_link_libraries(sheet_program_tests PRIVATE PNG::PNG GTest::gtest_main)
  target_include_directories(sheet_program_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(sheet_program_tests PRIVATE
    LAMELOR_MODELS_DIR="${LAMELOR_MODELS_DIR}" LAMELOR_EXPORT_PROGRAM="$<TARGET_FILE:lamelor_export>")
  add_dependencies(sheet_program_tests lamelor_export)
  gtest_discover_tests(sheet_program_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8")
endif()

if(LAMELOR_BUILD_BENCHMARKS AND TARGET lamelor_export_core)
  add_executable(sheet_benchmarks ${CMAKE_CURRENT_LIST_DIR}/benchmarks/sheet_benchmarks.cpp)
  target_link_libraries(sheet_benchmarks PRIVATE lamelor_export_core lamelor_texts_en benchmark::benchmark)
  target_compile_definitions(sheet_benchmarks PRIVATE LAMELOR_MODELS_DIR="${LAMELOR_MODELS_DIR}")
endif()
