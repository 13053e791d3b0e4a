# Shared target helpers: warnings, precompiled headers and test executables.

include(GoogleTest OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/VellportUnity.cmake)

# Every target of ours: warnings, and its C++ files compiled in unity batches.
function(vellport_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  vellport_unity(${target})
  if(VELLPORT_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Test code is compiled with -O1 where the product's code is optimised as shipped (-O2): the product code a test
# links stays as shipped, flow-based warnings (-Wmaybe-uninitialized) still fire at -O1, and a test program's
# compiles, the largest part of a clean build, take about a third less time.
function(vellport_test_optimization target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
endfunction()

# Heavy Qt headers once per target instead of once per file.
function(vellport_precompile target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QDir> <QtCore/QFile>
    <QtCore/QFileInfo> <optional> <vector> <memory> <functional>)
endfunction()

# How long CTest lets one test case run, in seconds.
set(VELLPORT_TEST_TIMEOUT 1500)

# vellport_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable per module; each test case becomes its own CTest entry.
function(vellport_add_test name)
  if(NOT VELLPORT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} VellportTestSupport GTest::gtest GTest::gmock VellportQtTest)
  vellport_target_defaults(${name})
  vellport_test_optimization(${name})
  # In unity batches a test program is two or three compiles: building its precompiled header would cost more
  # than it saves.
  if(NOT VELLPORT_UNITY_BUILD)
    vellport_precompile(${name})
  endif()
  # Rows of a table carry names of their own; without NO_PRETTY_VALUES CTest would also append gtest's dump of
  # each row's bytes to its name.
  # The time limit is the only clock that decides a test on a slow machine: the tests' own waits wait on the event
  # and only name a hang (platform/testsupport/HangGuard.h, well below this). It fits the slowest test, a table of
  # whole releases that takes about a minute and a half alone on two cores, on a busy two-core machine. Listing a
  # program's tests, which ctest does before it runs them, gets the same limit (its own default is 5 seconds).
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT ${VELLPORT_TEST_TIMEOUT}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${VELLPORT_TEST_TIMEOUT})
endfunction()

# vellport_add_test_library(<name> SOURCES ... LIBS ...)
# Test equipment of one module that other modules' tests and benchmarks share (fakes, sandboxes): compiled once
# and linked by each program that needs it, with its folder on their include path.
function(vellport_add_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  vellport_target_defaults(${name})
  vellport_test_optimization(${name})
endfunction()

# vellport_add_fuzzer(<name> SOURCES ... LIBS ... [CORPUS <dir>] [RUNS <n>] [SECONDS <s>])
# libFuzzer targets, built only in the clang fuzz configuration (VELLPORT_FUZZ=ON, see scripts/test).
# Each becomes a CTest entry labelled "fuzz" that runs a bounded number of inputs over its corpus
# (tests/data files are good seeds); any crash input is kept in the build folder as a fixture to add.
function(vellport_add_fuzzer name)
  if(NOT VELLPORT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS;RUNS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 2000000)
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  vellport_unity(${name})
  add_dependencies(fuzzers ${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-work)
  file(MAKE_DIRECTORY ${work}/corpus ${work}/artifacts)
  set(seeds)
  if(ARG_CORPUS)
    set(seeds ${ARG_CORPUS})
  endif()
  add_test(NAME ${name}
    COMMAND $<TARGET_FILE:${name}> -runs=${ARG_RUNS} -max_total_time=${ARG_SECONDS} -timeout=10
            -rss_limit_mb=2048 -artifact_prefix=${work}/artifacts/ ${work}/corpus ${seeds})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# vellport_add_benchmark(<name> SOURCES ... LIBS ...)
# A benchmark program in bench/: prints our figure beside a reference measured in the same run.
# `scripts/bench` runs each in full; CTest runs each with --quick (label "bench") only to prove it still
# builds and runs.
function(vellport_add_benchmark name)
  if(NOT VELLPORT_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  vellport_target_defaults(${name})
  set_property(GLOBAL APPEND PROPERTY VELLPORT_BENCHMARKS ${name})
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> --quick)
  set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT ${VELLPORT_TEST_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
