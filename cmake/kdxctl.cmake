# kdxctl: verbs as an object library (so that every verb's registrar is linked)
# shared by the tool and the tests.
file(GLOB KDX_KDXCTL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/kdxctl/*.cpp)
list(FILTER KDX_KDXCTL_SOURCES EXCLUDE REGEX "/main\\.cpp$")
if(WIN32)
  # run is the Linux agent; on Windows the program itself carries out the buttons.
  list(FILTER KDX_KDXCTL_SOURCES EXCLUDE REGEX "/(verb_run|agent)\\.cpp$")
else()
  file(GLOB KDX_KDXCTL_LINUX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/kdxctl/linux/*.cpp)
  list(APPEND KDX_KDXCTL_SOURCES ${KDX_KDXCTL_LINUX_SOURCES})
endif()
add_library(kdxctl_verbs OBJECT ${KDX_KDXCTL_SOURCES})
# The device verbs talk to the system's HID bus: SetupAPI/HID on Windows,
# hidraw on Linux (its nodes are part of the native core).
target_link_libraries(kdxctl_verbs PUBLIC kdx_core)
if(WIN32)
  target_link_libraries(kdxctl_verbs PUBLIC kdx_win)
endif()
target_link_libraries(kdxctl_verbs PUBLIC kdx_version)
target_include_directories(kdxctl_verbs PUBLIC ${CMAKE_SOURCE_DIR}/tools/kdxctl)
add_executable(kdxctl ${CMAKE_SOURCE_DIR}/tools/kdxctl/main.cpp)
target_link_libraries(kdxctl PRIVATE kdxctl_verbs)
