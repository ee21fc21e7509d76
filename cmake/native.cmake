# Native Linux build: the portable core, its tests, kdxctl, the skin generator
# and the benchmarks.
find_package(GTest REQUIRED)
include(GoogleTest)

include(${CMAKE_SOURCE_DIR}/cmake/kdxctl.cmake)

file(GLOB KDX_NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cpp)
if(KDX_SANITIZE STREQUAL "thread")
  # Under TSan only the parts that run on several threads: the listener and
  # the push racing it, the macro player, the simulated mouse, the stores shared with the
  # listener, the preview and prompt-blink threads, start-up, the Linux agent, the link
  # closed and opened anew while the listener reads.
  list(FILTER KDX_NATIVE_TESTS INCLUDE REGEX "/(device_stress|held_input|macro_player|simulated_mouse|listener_[a-z]+|class_driver|presence|device_discovery|device_faults|linux_agent_[a-z]+|push_reports|config_store|macro_store|profile_file|profile_transaction|file_replace|saver|color_preview|startup)_test\\.cpp$")
endif()
add_executable(core_tests ${KDX_NATIVE_TESTS})
target_include_directories(core_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tools/kdxctl)
target_link_libraries(core_tests PRIVATE kdx_core kdxctl_verbs GTest::gtest GTest::gtest_main GTest::gmock)
# Built from nothing (a fresh clone, the sanitizer variants), the headers
# every test file reads are compiled once: a quarter less time for the tests.
# Off under a compiler launcher such as ccache, which would not cache the
# files that use them.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(KDX_TEST_PCH_DEFAULT OFF)
else()
  set(KDX_TEST_PCH_DEFAULT ON)
endif()
option(KDX_TEST_PCH "Precompile the headers the native tests share" ${KDX_TEST_PCH_DEFAULT})
if(KDX_TEST_PCH)
  target_precompile_headers(core_tests PRIVATE <gtest/gtest.h> <vector> <string> <thread> <fstream> <filesystem>
    <sstream> <set> <memory> <chrono> <algorithm> <optional> <map> <atomic> <functional> <mutex>)
endif()
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "KDX_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")


if(EXISTS ${CMAKE_SOURCE_DIR}/tools/skingen/CMakeLists.txt)
  add_subdirectory(tools/skingen)
endif()

if(NOT KDX_SANITIZE)
  find_package(benchmark QUIET)
  file(GLOB KDX_NATIVE_BENCH CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/native/*.cpp)
  if(benchmark_FOUND AND KDX_NATIVE_BENCH)
    add_executable(core_bench ${KDX_NATIVE_BENCH})
    target_link_libraries(core_bench PRIVATE kdx_core benchmark::benchmark benchmark::benchmark_main)
    target_include_directories(core_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  endif()
endif()

# The kernel tier's programs (tests/kernel): the virtual KORVIX3 made through
# /dev/uhid, and a reader that prints what an input device types.
if(NOT KDX_SANITIZE)
  add_executable(korvix3-uhid ${CMAKE_SOURCE_DIR}/tools/korvix3-uhid/main.cpp)
  add_executable(evdev-print ${CMAKE_SOURCE_DIR}/tests/kernel/evdev_print.cpp)
endif()
