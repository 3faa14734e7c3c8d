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
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# add_project_fuzzer(name SOURCES a.cpp ... LIBS lib ...): built only in the fuzz build.
function(add_project_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT NIMBREL_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY NIMBREL_FUZZERS ${name})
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
