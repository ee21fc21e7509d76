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

# The manual page and the bash completion of the Linux package, made from the
# verbs' own help text at every build. The page's date is that of the
# package's latest changelog entry, so that a rebuild gives the same page.
if(NOT WIN32 AND NOT KDX_SANITIZE)
  add_executable(kdxctl_docs ${CMAKE_SOURCE_DIR}/tools/kdxctl/docs/kdxctl_docs.cpp)
  target_link_libraries(kdxctl_docs PRIVATE kdxctl_verbs)
  set(KDX_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/deb/changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KDX_CHANGELOG})
  file(STRINGS ${KDX_CHANGELOG} KDX_CHANGELOG_TRAILER REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*  [A-Za-z]+, ([0-9]+ [A-Za-z]+ [0-9]+) .*$" "\\1" KDX_MAN_DATE "${KDX_CHANGELOG_TRAILER}")
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/kdxctl.1 ${CMAKE_BINARY_DIR}/kdxctl.bash-completion
    COMMAND kdxctl_docs man ${CMAKE_BINARY_DIR}/kdxctl.1 ${KDX_MAN_DATE}
    COMMAND kdxctl_docs bash-completion ${CMAKE_BINARY_DIR}/kdxctl.bash-completion
    DEPENDS kdxctl_docs
    COMMENT "Generating kdxctl's manual page and bash completion"
    VERBATIM)
  add_custom_target(kdxctl_docs_files ALL DEPENDS ${CMAKE_BINARY_DIR}/kdxctl.1 ${CMAKE_BINARY_DIR}/kdxctl.bash-completion)
endif()
