# libFuzzer harnesses (clang, KDX_SANITIZE=fuzzer): every fuzz/<name>.cpp is
# one harness, fuzz_<name>, with its seed corpus in fuzz/corpus/<name>/.
# Adding a file is all it takes; scripts/test.sh and scripts/fuzz.sh run
# whatever is built.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzzing harnesses need clang (CMAKE_CXX_COMPILER=clang++)")
endif()

file(GLOB KDX_KDXCTL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/kdxctl/*.cpp)
list(FILTER KDX_KDXCTL_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(kdxctl_verbs OBJECT ${KDX_KDXCTL_SOURCES})
target_link_libraries(kdxctl_verbs PUBLIC kdx_core)
target_include_directories(kdxctl_verbs PUBLIC ${CMAKE_SOURCE_DIR}/tools/kdxctl)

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
