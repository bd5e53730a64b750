# Real printing through Qt Print Support, its tests against a private CUPS
# server (scripts/private-cups.sh) and its benchmarks. Included from
# ui/CMakeLists.txt after lamelor_ui is defined.
target_sources(lamelor_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/qt_printing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_printing_bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_printing_cups.cpp
)
target_link_libraries(lamelor_ui PUBLIC ${CMAKE_DL_LIBS})

add_executable(print_service_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/print_service_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/pdf_page_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/private_cups_jobs.cpp
)
find_package(ZLIB REQUIRED)
target_link_libraries(print_service_tests PRIVATE lamelor_ui lamelor_texts_en Qt6::Test ZLIB::ZLIB)
add_test(NAME print_service_tests COMMAND print_service_tests)
# The CUPS cases skip when no private CUPS server is reachable; CUPS_SERVER and
# LAMELOR_TEST_PRINTER_OUTPUT come from scripts/test.sh.
set_tests_properties(print_service_tests PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=120000;LC_ALL=C.UTF-8"
  TIMEOUT 300)

if(LAMELOR_BUILD_BENCHMARKS)
  add_executable(printing_benchmarks ${CMAKE_CURRENT_LIST_DIR}/benchmarks/print_benchmarks.cpp)
  target_link_libraries(printing_benchmarks PRIVATE lamelor_ui lamelor_texts_en benchmark::benchmark)
endif()
