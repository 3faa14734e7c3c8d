# Helpers every subsystem uses to declare its tests, fuzz targets and benchmarks,
# so that one call works in the native, sanitizer, fuzz and Windows builds alike.

# add_project_test(name SOURCES a.cpp ... LIBS lib ...)
# Native builds register each GoogleTest case with ctest; under Wine one ctest entry
# runs the whole executable, because every Wine process start costs time.
function(add_project_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NIMBREL_FUZZ)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  compile_as_test_code(${name})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# add_project_fuzzer(name SOURCES a.cpp ... LIBS lib ... [SEEDS folder ...] [OPTIONS -flag=value ...]):
# built only in the fuzz build. Its runs start from tests/fuzz-seeds/<name> and the SEEDS
# folders, with the libFuzzer flags in OPTIONS; fuzzers.txt lists each with both, a line
# of tab-separated fields, for test.sh.
function(add_project_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS;OPTIONS" ${ARGN})
  if(NOT NIMBREL_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(seeds)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/fuzz-seeds/${name})
    list(APPEND seeds ${CMAKE_SOURCE_DIR}/tests/fuzz-seeds/${name})
  endif()
  foreach(folder IN LISTS F_SEEDS)
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "${name}: no seed folder ${folder}")
    endif()
    list(APPEND seeds ${folder})
  endforeach()
  string(JOIN "\t" line ${name} ${F_OPTIONS} ${seeds})
  set_property(GLOBAL APPEND PROPERTY NIMBREL_FUZZERS "${line}")
  set_property(GLOBAL APPEND PROPERTY NIMBREL_FUZZER_NAMES ${name})
endfunction()

# add_project_benchmark(name SOURCES a.cpp ... LIBS lib ...): native Google Benchmark.
function(add_project_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(WIN32 OR NIMBREL_FUZZ OR NIMBREL_SANITIZE OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# ship_without_debug_info(target): the program as users get it carries no debug
# information; it is kept beside it in <program>.debug, which the program names (GNU
# debug link), for reading crash reports.
function(ship_without_debug_info target)
  if(NOT WIN32)
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "ship_without_debug_info needs objcopy")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --strip-unneeded $<TARGET_FILE_NAME:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Moving the debug information of ${target} into ${target}.debug"
    VERBATIM)
endfunction()

# add_script_test(name SECONDS script.sh arg ...): a test script that fails once it runs
# longer than SECONDS, however long the programs it started live on; a line with "FAIL"
# in its output fails it too.
function(add_script_test name seconds script)
  find_program(BASH_PROGRAM bash REQUIRED)
  add_test(NAME ${name}
    COMMAND ${BASH_PROGRAM} ${CMAKE_SOURCE_DIR}/tests/support/run_script_test.sh ${seconds} ${script} ${ARGN})
  math(EXPR ctest_limit "${seconds} + 30")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ctest_limit} FAIL_REGULAR_EXPRESSION "FAIL")
endfunction()

# Test code is compiled with less optimisation and line tables only for debug information:
# compiling it took most of each build, and it needs neither (the code under test keeps
# its own flags). Failures and sanitizer reports still name file and line. Under the
# sanitizers -O1 gives GCC false -Wstringop-overflow reports in test code; -O0 gives none.
set(PROJECT_TEST_COMPILE_OPTIONS -O1 -g1)
if(NIMBREL_SANITIZE)
  set(PROJECT_TEST_COMPILE_OPTIONS -O0 -g1)
endif()

# windows.h, which most of the Windows-only sources read, parsed once per build and set of
# flags instead of once per source: precompiled in a target of its own ("windows" for the
# programs' code, "test" for test code), which the targets that use it share (all of them
# see the same flags and definitions before it). It comes first in every source of those
# targets: a name of a source's own that windows.h turns into a macro needs an #undef
# after the source's includes (see tests/builder). The standard headers and the test
# framework's stay out: precompiled, they lose their own silencing of GCC's false
# -Warray-bounds and -Wstringop-* reports inside std::string, which then fail the build.
# use_shared_headers(windows|test target ...)
function(use_shared_headers set)
  if(NOT WIN32)
    return()
  endif()
  set(pch ${set}_shared_headers)
  if(NOT TARGET ${pch})
    set(source ${CMAKE_BINARY_DIR}/shared-headers/${pch}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the precompiled headers that ${pch} shares.\n")
    add_library(${pch} OBJECT ${source})
    target_precompile_headers(${pch} PRIVATE <windows.h>)
    if(set STREQUAL "test")
      target_compile_options(${pch} PRIVATE ${PROJECT_TEST_COMPILE_OPTIONS})
    endif()
  endif()
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endforeach()
endfunction()

# compile_as_test_code(target ...): the test code's options and shared headers.
function(compile_as_test_code)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${PROJECT_TEST_COMPILE_OPTIONS})
  endforeach()
  use_shared_headers(test ${ARGN})
endfunction()
