# One-line helpers for the project's targets. A later subsystem adds a library, a test, a benchmark or
# a fuzz target with one call:
#   ondrava_library(model SOURCES route.cpp ... DEPS ondrava_platform)
#   ondrava_library(adjust_ui QT SOURCES ... DEPS ondrava_adjust ondrava_platform_ui)
#   ondrava_library(calclink_ui QT SOURCES ... DEPS ... FORBID model)     # refused beyond its rank
#   ondrava_test(model SOURCES route_test.cpp DEPS ondrava_model)          # engine test, no Qt
#   ondrava_test(app QT SOURCES ... DEPS ondrava_app_shell)                # runs with a QApplication
#   ondrava_benchmark(forward SOURCES forward_bench.cpp DEPS ondrava_model)
#   ondrava_fuzz(text SOURCES text_fuzz.cpp DEPS ondrava_platform)

# Engines (libraries without QT) must stay free of Qt: a Qt library or a Qt-side library among their
# dependencies is a configuration error, not a surprise at link time.
function(_ondrava_check_engine_deps target)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^Qt6::")
      message(FATAL_ERROR "${target} is an engine and may not link ${dep}")
    endif()
    if(TARGET ${dep})
      get_target_property(dep_qt ${dep} ONDRAVA_USES_QT)
      if(dep_qt)
        message(FATAL_ERROR "${target} is an engine and may not link the Qt-side library ${dep}")
      endif()
    endif()
  endforeach()
endfunction()

# Every test runs offscreen, stops at the first sanitizer report, writes what the program would write
# for itself and its settings into folders of its own in the build tree (never into the user's; tests
# that run side by side would otherwise share one backup folder and one recent-file list) and is
# stopped if it hangs.
# Under ThreadSanitizer Qt's uninstrumented threads (its thread pool, image conversion) are left out
# of the reports for every test: a test that links no Qt library is not touched by the entries. GLib,
# under Qt's event loop, keeps its slab allocator off there (G_SLICE): its slabs pass between Qt's
# pool threads unseen. Leaving GLib's calls out of the reports instead would also hide the wake-ups
# that order a queued call after its post.
set(_ondrava_tsan_options "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/qt_tsan.supp")
if(ONDRAVA_TSAN)
  string(APPEND _ondrava_tsan_options ";G_SLICE=always-malloc")
endif()
# Each test has data, settings and home folders of its own: Qt's test mode keeps settings under
# $HOME/.qttest, so without its own HOME a test would read what another one wrote at the same time.
function(_ondrava_test_properties test label timeout)
  set_tests_properties(${test} PROPERTIES
    LABELS "${label}"
    TIMEOUT ${timeout}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ONDRAVA_DATA_DIR=${CMAKE_BINARY_DIR}/test-data/${test};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${test};HOME=${CMAKE_BINARY_DIR}/test-config/${test};${_ondrava_tsan_options}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/ondrava_layers.cmake)

function(ondrava_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS;FORBID" ${ARGN})
  set(target ondrava_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  _ondrava_check_layer(${target} "${ARG_QT}" "${ARG_SOURCES}" "${ARG_FORBID}")
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON ONDRAVA_USES_QT TRUE)
    target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_DEPS})
  else()
    _ondrava_check_engine_deps(${target} ${ARG_DEPS})
    set_target_properties(${target} PROPERTIES ONDRAVA_USES_QT FALSE)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# Test executables run as one CTest test each. Engine tests use GoogleTest's main; QT tests use our
# main that creates a QApplication on the offscreen platform.
function(ondrava_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  set(target test_${name})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} ondrava_testsupport_qt GTest::gtest GTest::gmock)
  else()
    _ondrava_check_engine_deps(${target} ${ARG_DEPS})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} ondrava_testsupport GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${target} PRIVATE
    ONDRAVA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${target})
  _ondrava_test_properties(${name} unit 600)
endfunction()

# A test of real windows on an X display: run through xvfb-run on the xcb platform (a 1600 x 900
# screen), with our QApplication main. Its screenshots go to <build>/screenshots. Leaks inside the
# X and D-Bus client libraries are theirs, not ours.
find_program(XVFB_RUN xvfb-run)
function(ondrava_display_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT XVFB_RUN)
    message(WARNING "xvfb-run is missing: ${name} is not built (scripts/install-deps.sh installs it)")
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} Qt6::Test ondrava_testsupport_qt GTest::gtest)
  target_compile_definitions(${target} PRIVATE
    ONDRAVA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    ONDRAVA_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x24" $<TARGET_FILE:${target}>)
  _ondrava_test_properties(${name} display 300)
  set(supp ${PROJECT_SOURCE_DIR}/tests/support)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=xcb;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ONDRAVA_DATA_DIR=${CMAKE_BINARY_DIR}/test-data/${name};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name};HOME=${CMAKE_BINARY_DIR}/test-config/${name};LSAN_OPTIONS=suppressions=${supp}/display_lsan.supp;${_ondrava_tsan_options}")
endfunction()

# Benchmarks are built with everything else and run for a moment in the test command, so that they
# keep working; their figures come from a Release build (scripts/bench.sh), never from a test.
function(ondrava_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target bench_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} ondrava_bench_main)
  add_test(NAME bench_${name} COMMAND ${target} --benchmark_min_time=0.001)
  _ondrava_test_properties(bench_${name} bench 300)
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. In the fuzz build (ONDRAVA_FUZZ, clang) it links
# libFuzzer; otherwise it links a small replay main, so the test build runs the corpus under the
# sanitizers with any compiler. The corpus lives in fuzz/corpus/<name>/.
function(ondrava_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  if(ONDRAVA_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${target} PRIVATE ondrava_fuzz_replay)
  endif()
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  add_test(NAME fuzz_${name} COMMAND ${target} -runs=0 ${corpus})
  _ondrava_test_properties(fuzz_${name} fuzz 300)
endfunction()
