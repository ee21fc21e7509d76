# Windows build (mingw-w64): the program, kdxctl.exe, the Win32 test binary
# (run under Wine by ctest) and the Win32 bench program.
set(KDX_DATA_DIR "" CACHE PATH "Generated program data (skins, icon) from the native build")

add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
add_link_options(-static -static-libgcc -static-libstdc++)

set(KDX_WIN_LIBS gdiplus gdi32 user32 comctl32 comdlg32 shell32 shlwapi setupapi hid ws2_32 winmm wtsapi32 oleacc oleaut32 ole32 uuid advapi32)

file(GLOB_RECURSE KDX_WIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/win32/*.cpp ${CMAKE_SOURCE_DIR}/src/*/*/win32/*.cpp)
list(FILTER KDX_WIN_SOURCES EXCLUDE REGEX "/app/win32/winmain\\.cpp$")
list(REMOVE_DUPLICATES KDX_WIN_SOURCES)
add_library(kdx_win STATIC ${KDX_WIN_SOURCES})
target_link_libraries(kdx_win PUBLIC kdx_core ${KDX_WIN_LIBS})

if(NOT KDX_DATA_DIR)
  message(FATAL_ERROR "Set KDX_DATA_DIR to the native build's program-data folder (scripts/build.sh does)")
endif()
# The generated program data as Wine sees it (drive Z: is the root): the
# language checks and the start-up benchmark read the shipped files.
string(REPLACE "/" "\\\\" KDX_DATA_DIR_WINE "${KDX_DATA_DIR}")
configure_file(${KDX_DATA_DIR}/KDX_Lumo.ico ${CMAKE_BINARY_DIR}/res/KDX_Lumo.ico COPYONLY)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_BINARY_DIR}/res -I${CMAKE_SOURCE_DIR}/src/app/win32 -I${CMAKE_SOURCE_DIR}/src -I${CMAKE_SOURCE_DIR}/packaging/windows -I${CMAKE_BINARY_DIR}/generated -c 65001")
enable_language(RC)
# The resource scripts include the version and the manifest; a change to
# either rebuilds them.
set(KDX_RC_SHARED ${CMAKE_SOURCE_DIR}/packaging/windows/version_info.rc ${CMAKE_SOURCE_DIR}/packaging/windows/KDX_Lumo.manifest ${CMAKE_BINARY_DIR}/generated/kdx_version.h)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/app/win32/KDX_Lumo.rc ${CMAKE_SOURCE_DIR}/tools/kdxctl/kdxctl.rc
  PROPERTIES OBJECT_DEPENDS "${KDX_RC_SHARED}")

add_executable(KDX_Lumo WIN32 ${CMAKE_SOURCE_DIR}/src/app/win32/winmain.cpp ${CMAKE_SOURCE_DIR}/src/app/win32/KDX_Lumo.rc)
target_link_libraries(KDX_Lumo PRIVATE kdx_win)
target_link_options(KDX_Lumo PRIVATE -municode)

include(${CMAKE_SOURCE_DIR}/cmake/kdxctl.cmake)
target_sources(kdxctl PRIVATE ${CMAKE_SOURCE_DIR}/tools/kdxctl/kdxctl.rc)
# wmain: the arguments as UTF-16.
target_link_options(kdxctl PRIVATE -municode)

# GoogleTest from Debian's source package, built for the target.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  target_compile_options(gtest PRIVATE -Wno-error)
  target_compile_options(gtest_main PRIVATE -Wno-error)
  file(GLOB KDX_WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*.cpp)
  if(KDX_WIN_TESTS)
    add_executable(win_tests ${KDX_WIN_TESTS} ${CMAKE_SOURCE_DIR}/src/app/win32/KDX_Lumo.rc)
    target_include_directories(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(win_tests PRIVATE kdx_win kdxctl_verbs gtest gtest_main)
    target_compile_definitions(win_tests PRIVATE "KDX_PROGRAM_DATA_W=L\"Z:${KDX_DATA_DIR_WINE}\"")
    target_include_directories(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/kdxctl)
    # A library no system has, beside the tests (the DPI look-up test).
    add_library(kdx_planted SHARED ${CMAKE_SOURCE_DIR}/tests/win/planted/planted.cpp)
    set_target_properties(kdx_planted PROPERTIES PREFIX "")
    add_dependencies(win_tests kdx_planted front_window)
    add_test(NAME win_tests COMMAND win_tests --gtest_brief=1)
    set_tests_properties(win_tests PROPERTIES TIMEOUT 600)
  endif()
endif()

file(GLOB KDX_WIN_BENCH CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/win/*.cpp)
if(KDX_WIN_BENCH)
  add_executable(win_bench ${KDX_WIN_BENCH})
  target_link_libraries(win_bench PRIVATE kdx_win)
  target_include_directories(win_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench/win ${CMAKE_SOURCE_DIR}/bench)
  target_compile_definitions(win_bench PRIVATE "KDX_PROGRAM_DATA_W=L\"Z:${KDX_DATA_DIR_WINE}\"")
endif()

# A plain application window the end-to-end tests start under several names.
add_executable(front_window WIN32 ${CMAKE_SOURCE_DIR}/tests/e2e/programs/front_window.cpp)
target_link_options(front_window PRIVATE -municode)
# Notes the keys and mouse buttons a macro sends (macro playback tests).
add_executable(key_logger WIN32 ${CMAKE_SOURCE_DIR}/tests/e2e/programs/key_logger.cpp)
target_link_options(key_logger PRIVATE -municode)
# Reads and nudges the program's window from outside (display scale tests).
add_executable(window_probe ${CMAKE_SOURCE_DIR}/tests/e2e/programs/window_probe.cpp)
target_link_options(window_probe PRIVATE -municode)
# Holds a file or the program's mutex against it (the save tests, the installer's).
add_executable(holder ${CMAKE_SOURCE_DIR}/tests/e2e/programs/holder.cpp)
target_link_libraries(holder PRIVATE ws2_32)
target_link_options(holder PRIVATE -municode)
# The accessibility client the end-to-end tests read the windows with.
add_executable(acc_client ${CMAKE_SOURCE_DIR}/tests/e2e/acc_client/acc_client.cpp)
target_link_libraries(acc_client PRIVATE oleacc oleaut32 ole32 uuid)
target_link_options(acc_client PRIVATE -municode)
