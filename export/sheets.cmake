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
