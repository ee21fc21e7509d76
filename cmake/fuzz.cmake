# libFuzzer harnesses (clang, KDX_SANITIZE=fuzzer): every fuzz/<name>.cpp is
# one harness, fuzz_<name>, with its seed corpus in fuzz/corpus/<name>/.
# Adding a file is all it takes; scripts/test.sh and scripts/fuzz.sh run
# whatever is built.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzzing harnesses need clang (CMAKE_CXX_COMPILER=clang++)")
endif()

# kdxctl's verbs, with the Linux adapters their device verbs use (the
# kdxctl harness lends them a simulated mouse instead).
file(GLOB_RECURSE KDX_LINUX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/linux/*.cpp)
add_library(kdx_linux STATIC ${KDX_LINUX_SOURCES})
target_link_libraries(kdx_linux PUBLIC kdx_core)
include(${CMAKE_SOURCE_DIR}/cmake/kdxctl.cmake)

add_custom_target(fuzzers)
file(GLOB KDX_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
foreach(source ${KDX_FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(fuzz_${name} ${source})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(fuzz_${name} PRIVATE kdx_core kdxctl_verbs)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers fuzz_${name})
endforeach()
