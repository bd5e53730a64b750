# Fuzz targets: built with libFuzzer when LAMELOR_FUZZ is on (clang), and
# otherwise as plain programs that replay their corpus, so that every build,
# with any compiler, checks every corpus through ctest.
#
# With LAMELOR_FUZZ the whole build is instrumented for coverage (without
# libFuzzer's main) and sanitized: the code under test lives in the core
# libraries, and libFuzzer sees only the edges that were compiled for it.
# Undefined behaviour aborts, so that the fuzzer keeps it as a crash.
if(LAMELOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

set(LAMELOR_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/../model/fuzz/replay_main.cpp)

# lamelor_add_fuzz_target(NAME <target> SOURCES <files...> LIBRARIES <libraries...> CORPUS <folder>)
#
# Adds the target and the test <target>_replay, which runs it once over every
# file of CORPUS. scripts/fuzz.sh finds the corpus of each target in its own
# table; keep the two in step.
function(lamelor_add_fuzz_target)
  cmake_parse_arguments(PARSE_ARGV 0 FUZZ "" "NAME;CORPUS" "SOURCES;LIBRARIES")
  if(NOT FUZZ_NAME OR NOT FUZZ_SOURCES OR NOT FUZZ_CORPUS)
    message(FATAL_ERROR "lamelor_add_fuzz_target needs NAME, SOURCES and CORPUS")
  endif()
  if(LAMELOR_FUZZ)
    add_executable(${FUZZ_NAME} ${FUZZ_SOURCES})
    target_link_options(${FUZZ_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${FUZZ_NAME} ${FUZZ_SOURCES} ${LAMELOR_FUZZ_REPLAY_MAIN})
  endif()
  target_link_libraries(${FUZZ_NAME} PRIVATE ${FUZZ_LIBRARIES})
  cmake_path(ABSOLUTE_PATH FUZZ_CORPUS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
             OUTPUT_VARIABLE corpus)
  add_test(NAME ${FUZZ_NAME}_replay COMMAND ${FUZZ_NAME} ${corpus})
endfunction()
