# Shared helpers for component directories.
#
# orvik_library(<target> [DEPS <libs...>] [SEPARATE_SOURCES] [OPTIMIZED])
#   Builds every *.cc in the current directory (not tests/, not *_fake.cc, not main.cc) into a
#   static library, as combined units (each unit parses the shared headers and compiles the
#   inline and template code it uses once; see orvik_combined_units). SEPARATE_SOURCES builds
#   each file on its own: for directories whose files reuse helper names in their anonymous
#   namespaces, or whose combined unit would be too heavy to optimize.
#   The include root is native/, so headers are included as "sonveil/runtime/app_logger.h".
#   Fake backends (*_fake.cc) go into <target>_fakes, a library only test targets link.
#   Test helpers (a `testing/` directory) and fake backends build like test sources (see
#   orvik_tests); OPTIMIZED keeps a `testing/` library at the build's own level, for one that a
#   program links too.
#
# orvik_tests(<target> [DEPS <libs...>] [LABELS <label>] [DAEMON_SUITES <suites...>] [TIMEOUT <seconds>])
#   Builds tests/*.cc into <target>_tests linked with GoogleTest and registers its cases with CTest
#   (when ORVIK_TEST_PROGRAMS is set, only the test programs it names; the `test_programs` target
#   builds them all).
#   LABELS takes one label (the test properties can't carry a list).
#   DAEMON_SUITES <suites...>: the GoogleTest suites that drive an outside daemon (PulseAudio, Xvfb,
#   AT-SPI). They get the label "daemon"; CI re-runs only those once, never logic tests.
#   Test sources build at -Og in optimized configurations (the code under test keeps its own
#   flags; -Og compiles test files in about half the time of -O1, and they run about as fast)
#   and reuse one precompiled GoogleTest header, with nlohmann-json added for targets whose
#   tests include it: test files are mostly framework and macro expansion. They also build as
#   combined units (orvik_combined_units), which parses the shared headers once per unit; each
#   test file keeps its helpers in a namespace named after the file (inside its anonymous one)
#   so same-named helpers of two files never meet.
#   TIMEOUT <seconds> (default 300) is the time limit at release speed; like every test's limit it is
#   multiplied by ORVIK_TEST_TIME_SCALE (see orvik_test_time).
#
# orvik_test_time(<var> <seconds>)
#   Sets <var> to a test time limit given at release speed, scaled by ORVIK_TEST_TIME_SCALE: the
#   sanitizer presets run the same tests several times slower. Tests added with add_test take
#   their TIMEOUT from it too.

set(ORVIK_NATIVE_ROOT "${CMAKE_SOURCE_DIR}/native")

function(orvik_library target)
  cmake_parse_arguments(ARG "SEPARATE_SOURCES;OPTIMIZED" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  file(GLOB fakes CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_fake.cc")
  list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/main.cc")
  if(fakes)
    list(REMOVE_ITEM sources ${fakes})
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    if(NOT ARG_SEPARATE_SOURCES)
      orvik_combined_units(${target} "${sources}")
    endif()
    target_include_directories(${target} PUBLIC "${ORVIK_NATIVE_ROOT}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    get_filename_component(dir_name "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    if(dir_name STREQUAL "testing" AND NOT ARG_OPTIMIZED)
      orvik_test_optimization(${target})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${ORVIK_NATIVE_ROOT}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  if(fakes)
    add_library(${target}_fakes STATIC ${fakes})
    target_link_libraries(${target}_fakes PUBLIC ${target})
    orvik_test_optimization(${target}_fakes)
  endif()
endfunction()

# orvik_combined_units(<target> <sources>): the fewest combined units of at most 24 files, all of
# about the same size. A fixed batch left small remainders (17 files made units of 16 and 1) that
# parsed the shared headers again for a file or two, and uneven units that ended a build on one
# core.
function(orvik_combined_units target sources)
  list(LENGTH sources count)
  if(count EQUAL 0)
    return()
  endif()
  math(EXPR units "(${count} + 23) / 24")
  math(EXPR batch "(${count} + ${units} - 1) / ${units}")
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()

# The optimization level of test code in optimized configurations (after the build's own flag,
# so it wins).
function(orvik_test_optimization target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
endfunction()

# Flags every test translation unit shares with the precompiled-header holders.
function(orvik_test_compile_settings target)
  orvik_test_optimization(${target})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  target_compile_definitions(${target} PRIVATE
    ORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVIK_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# The target whose precompiled header the test targets reuse (one with GoogleTest, one with
# GoogleTest and nlohmann-json), made on first use. The standard headers tests use most come
# with it: parsed once, not in every unit.
function(orvik_test_pch_holder out with_json)
  if(with_json)
    set(name orvik_test_pch_json)
  else()
    set(name orvik_test_pch)
  endif()
  if(NOT TARGET ${name})
    set(source "${CMAKE_BINARY_DIR}/${name}.cc")
    if(NOT EXISTS "${source}")
      file(WRITE "${source}" "int main() { return 0; }\n")
    endif()
    add_executable(${name} EXCLUDE_FROM_ALL "${source}")
    target_link_libraries(${name} PRIVATE GTest::gtest)
    orvik_test_compile_settings(${name})
    set(headers <gtest/gtest.h> <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <filesystem>
                <fstream> <functional> <map> <memory> <mutex> <optional> <random> <set> <sstream> <string>
                <string_view> <thread> <unordered_map> <unordered_set> <utility> <vector>)
    if(with_json)
      find_package(nlohmann_json REQUIRED)
      target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json)
      list(APPEND headers <nlohmann/json.hpp>)
    endif()
    target_precompile_headers(${name} PRIVATE ${headers})
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(orvik_test_time var seconds)
  math(EXPR scaled "${seconds} * ${ORVIK_TEST_TIME_SCALE}")
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()

function(orvik_tests target)
  if(NOT ORVIK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;LABELS;DAEMON_SUITES" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cc")
  if(NOT test_sources)
    return()
  endif()
  if(ORVIK_TEST_PROGRAMS AND NOT ${target}_tests IN_LIST ORVIK_TEST_PROGRAMS)
    return()
  endif()
  add_executable(${target}_tests ${test_sources})
  set_property(GLOBAL APPEND PROPERTY ORVIK_TEST_PROGRAM_TARGETS ${target}_tests)
  orvik_combined_units(${target}_tests "${test_sources}")
  # Every suite may use the shared test helpers (the temporary folder, the program runner).
  target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_DEPS} platform_testing GTest::gmock GTest::gtest_main)
  orvik_test_compile_settings(${target}_tests)
  set(with_json OFF)
  foreach(source IN LISTS test_sources)
    file(STRINGS "${source}" json_lines REGEX "#include <nlohmann/json.hpp>")
    if(json_lines)
      set(with_json ON)
    endif()
  endforeach()
  orvik_test_pch_holder(holder ${with_json})
  target_precompile_headers(${target}_tests REUSE_FROM ${holder})
  if(TARGET ${target}_fakes)
    target_link_libraries(${target}_tests PRIVATE ${target}_fakes)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  orvik_test_time(ARG_TIMEOUT ${ARG_TIMEOUT})
  # Large blocks as transparent huge pages: on our build machines a fault per 4 KiB page of the
  # large test fixtures (model tables, caches) took most of the slowest tests' time.
  set(test_environment "GLIBC_TUNABLES=glibc.malloc.hugetlb=1")
  # OpenBLAS's threads poll with sched_yield for about 2^28 cycles after start before they sleep,
  # in every test process, though the runtime never hands them work at more than one thread:
  # most of a short test's CPU time on an eight-core machine. They now sleep at once. (A second
  # property: test discovery splits a list of variables into separate properties.)
  set(test_blas_threads "OPENBLAS_THREAD_TIMEOUT=set:4")
  # Listing the cases starts the program: slower under the sanitizers too (5 s is the default).
  orvik_test_time(discovery_time 5)
  set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${discovery_time})
  if(ARG_DAEMON_SUITES)
    list(TRANSFORM ARG_DAEMON_SUITES APPEND ".*" OUTPUT_VARIABLE daemon_patterns)
    list(JOIN daemon_patterns ":" daemon_filter)
    gtest_discover_tests(${target}_tests
      ${discovery} TEST_FILTER "-${daemon_filter}"
      PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${test_environment}" ENVIRONMENT_MODIFICATION "${test_blas_threads}" LABELS "${ARG_LABELS}")
    gtest_discover_tests(${target}_tests
      ${discovery} TEST_FILTER "${daemon_filter}"
      PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${test_environment}" ENVIRONMENT_MODIFICATION "${test_blas_threads}" LABELS daemon)
  else()
    gtest_discover_tests(${target}_tests
      ${discovery}
      PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${test_environment}" ENVIRONMENT_MODIFICATION "${test_blas_threads}" LABELS "${ARG_LABELS}")
  endif()
endfunction()

# orvik_benchmark(<name> SOURCES <files...> DEPS <libs...>): a benchmark program, never a test.
#   Built by every build (so none rots unseen; CI builds them and never runs them) and by the
#   `benchmarks` target alone.
function(orvik_benchmark name)
  if(NOT ORVIK_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark QUIET)
  add_executable(${name} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY ORVIK_BENCHMARK_TARGETS ${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(benchmark_FOUND)
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
  endif()
endfunction()

# orvik_place_program(<target> OUTPUT_NAME <name> [INSTALL])
#   Every program and tool lands in <build>/bin under its own name; INSTALL adds it to what
#   `cmake --install` puts in <prefix>/bin and to the `programs` target.
function(orvik_place_program target)
  cmake_parse_arguments(ARG "INSTALL" "OUTPUT_NAME" "" ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME}
                        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  if(ARG_INSTALL)
    install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    set_property(GLOBAL APPEND PROPERTY ORVIK_PROGRAM_TARGETS ${target})
  endif()
endfunction()

# orvik_program(<target> OUTPUT_NAME <name> [DEPS <libs...>])
#   The program built from main.cc in the current directory, installed. Its tests can find the
#   binary through the compile definition <TARGET>_PATH added by orvik_program_for_tests.
function(orvik_program target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "DEPS" ${ARGN})
  add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/main.cc")
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  orvik_place_program(${target} OUTPUT_NAME ${ARG_OUTPUT_NAME} INSTALL)
endfunction()

# orvik_program_for_tests(<tests target> <program target> <DEFINE_NAME>)
#   The test binary depends on the program and gets its path as DEFINE_NAME.
function(orvik_program_for_tests tests program define)
  if(TARGET ${tests})
    add_dependencies(${tests} ${program})
    target_compile_definitions(${tests} PRIVATE ${define}="$<TARGET_FILE:${program}>")
  endif()
endfunction()
