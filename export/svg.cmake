# The SVG slice writer: outline chaining and the document, plain C++.
add_library(lamelor_svg STATIC
  ${CMAKE_CURRENT_LIST_DIR}/svg_slice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outline_clip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shortest_number.cpp
)
target_include_directories(lamelor_svg PUBLIC ${PROJECT_SOURCE_DIR})
# fmt's header-only form: its shortest-digits search, no library to ship.
find_package(fmt REQUIRED)
target_link_libraries(lamelor_svg PUBLIC lamelor_slicer PRIVATE fmt::fmt-header-only)

# The tests rasterise documents with Qt SVG to compare them with the page bitmap.
find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
add_executable(svg_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/svg_slice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/svg_models_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/shortest_number_test.cpp
)
target_link_libraries(svg_tests PRIVATE lamelor_svg lamelor_slicer lamelor_model lamelor_texts_en Qt6::Gui Qt6::Svg GTest::gtest_main)
target_compile_definitions(svg_tests PRIVATE LAMELOR_MODELS_DIR="${LAMELOR_MODELS_DIR}")
include(GoogleTest)
# Offscreen: QImage painting needs a QGuiApplication but no display.
gtest_discover_tests(svg_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

if(LAMELOR_BUILD_BENCHMARKS)
  add_executable(svg_benchmarks ${CMAKE_CURRENT_LIST_DIR}/benchmarks/svg_benchmarks.cpp)
  target_link_libraries(svg_benchmarks PRIVATE lamelor_svg lamelor_slicer lamelor_model lamelor_texts_en benchmark::benchmark)
  target_compile_definitions(svg_benchmarks PRIVATE LAMELOR_MODELS_DIR="${LAMELOR_MODELS_DIR}")
endif()

# Bytes as segments of any float bits, through chaining and writing
# (cmake/fuzz.cmake).
lamelor_add_fuzz_target(NAME svg_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/svg_fuzz.cpp
                        LIBRARIES lamelor_svg lamelor_slicer lamelor_model lamelor_texts_en
                        CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus-svg)
