# SPDX-License-Identifier: MIT
# What the Windows build (the `windows` preset, Debian's mingw-w64) finds
# and sets before the libraries: zlib from libz-mingw-w64-dev, linked in;
# CLI11, header-only, from libcli11-dev; the build's tools (mkimages,
# mkicon) built for this machine, as the web build builds them, since a
# Windows mkimages could only run under Wine. The C and C++ run-times are
# linked in, so that deskclock.exe needs nothing but Windows' own DLLs, and
# the linker writes no time stamp, so that two builds give the same bytes.
enable_language(RC)  # the icon, version information and manifest (windres)
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
# CLI11's own CMake package names /usr/include, which would put this
# machine's C library before mingw-w64's: its folder alone is linked in.
set(DESKCLOCK_CLI11_INCLUDE /usr/include/CLI CACHE PATH "CLI11's headers (Debian package libcli11-dev)")
if(NOT EXISTS ${DESKCLOCK_CLI11_INCLUDE}/CLI.hpp)
  message(FATAL_ERROR "CLI11 is missing: install the Debian package 'libcli11-dev', or set DESKCLOCK_CLI11_INCLUDE.")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
file(CREATE_LINK ${DESKCLOCK_CLI11_INCLUDE} ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11)
include(${CMAKE_SOURCE_DIR}/src/platform/web/NativeTools.cmake)  # DESKCLOCK_MKIMAGES, DESKCLOCK_MKICON
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)
# Windows 10's API (GetDpiForWindow, per-monitor DPI) and UTF-16 entry points.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
# GCC 12 warns of an overlap inside libstdc++'s own string concatenation at
# -O2 for this target (a false alarm of its middle end, GCC bug 105651).
add_compile_options(-Wno-restrict)
