# SPDX-License-Identifier: MIT
# Palette PNG files on Windows, through the system's own imaging component
# (WIC), so that the program ships no PNG library; written through the
# system's atomic replacement of a file (platform/os/atomic_file.h).
add_library(deskclock_png STATIC ${CMAKE_SOURCE_DIR}/src/platform/win32/png_snapshot_wic.cpp)
target_include_directories(deskclock_png PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(deskclock_png PRIVATE windowscodecs ole32 uuid PUBLIC deskclock_os)
