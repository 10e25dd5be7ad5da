# SPDX-License-Identifier: MIT
# The formats' files on Windows: the atomic replacement through Win32
# (ReplaceFileW, MoveFileExW) and palette PNG files through the system's
# own imaging component (WIC), so that the program ships no PNG library.
add_library(deskclock_utf16 STATIC ${CMAKE_SOURCE_DIR}/src/platform/win32/utf16.cpp)
target_include_directories(deskclock_utf16 PUBLIC ${CMAKE_SOURCE_DIR}/src)
add_library(deskclock_atomic_file STATIC ${CMAKE_SOURCE_DIR}/src/platform/win32/atomic_file_win32.cpp)
target_include_directories(deskclock_atomic_file PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(deskclock_atomic_file PUBLIC deskclock_utf16)
add_library(deskclock_png STATIC ${CMAKE_SOURCE_DIR}/src/platform/win32/png_snapshot_wic.cpp)
target_include_directories(deskclock_png PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(deskclock_png PRIVATE windowscodecs ole32 uuid PUBLIC deskclock_atomic_file)
