# SPDX-License-Identifier: MIT
# Compiler and linker flags for every target: hardening for the optimised
# builds a distribution ships, and paths kept out of what is built, so two
# builds from different folders give the same bytes.

# Hardening, as Debian's own packages are built: a canary on stack frames
# that hold arrays, checked libc calls where the size is known (needs the
# optimiser, hence release builds only), and the GOT read-only once every
# symbol is bound at start-up.
# WebAssembly has none of these: its stack is out of the program's reach
# and its code cannot be written.
set(release_configs "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
# Windows' programs (mingw-w64) take the canary and the checked calls, with
# libssp linked in, and Windows' own address randomisation and no-execute
# data in place of the GOT; GCC 12 fails on stack-clash probes there.
if(WIN32)
  add_compile_options("$<${release_configs}:-fstack-protector-strong;-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options("$<${release_configs}:-fstack-protector-strong>"
                   "LINKER:--dynamicbase,--nxcompat,--high-entropy-va")
elseif(NOT EMSCRIPTEN)
  add_compile_options("$<${release_configs}:-fstack-protector-strong;-fstack-clash-protection>"
                      "$<${release_configs}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options("$<${release_configs}:LINKER:-z,relro;LINKER:-z,now>")
endif()

# Source and build folders are named relatively in debug information and
# __FILE__: the build-id the linker stamps hashes both.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=" "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/")

# A 64-bit time_t and file offsets on 32-bit Linux too (armhf): glibc keeps
# the old 32-bit ones there by default, and a clock built with them would
# stop being right in January 2038. On 64-bit targets both are already so.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()
