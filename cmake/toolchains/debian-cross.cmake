# SPDX-License-Identifier: MIT
# A cross build with Debian's cross compilers, against a sysroot of the
# target's Debian libraries that scripts/make-sysroot makes in the build
# folder before it is configured. Included by the toolchain file of each
# target (arm64.cmake, armhf.cmake), which sets:
#   DESKCLOCK_CROSS_TRIPLET  the GNU triplet, the compilers' prefix
#   DESKCLOCK_CROSS_CPU      CMAKE_SYSTEM_PROCESSOR
#   DESKCLOCK_DEBIAN_ARCH    Debian's name of the architecture
#   DESKCLOCK_CROSS_QEMU     the qemu-user program that runs its binaries here
# The build's tools (mkimages, mkicon, wayland-scanner) are this machine's:
# the top-level CMakeLists.txt builds the first two for it, as the web build
# does; the clock itself and its tests run under qemu-user, over the sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${DESKCLOCK_CROSS_CPU})
set(CMAKE_C_COMPILER ${DESKCLOCK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${DESKCLOCK_CROSS_TRIPLET}-g++)

# The sysroot is the build folder's, made before configuring by
# scripts/make-sysroot (scripts/install-deps --test runs it): configuring
# downloads nothing, and stops where the sysroot is missing or was made
# from another package list than today's, which its stamp tells.
# try_compile's projects, configured in folders of their own, take the path
# as it was first worked out, and the check is not made again for them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DESKCLOCK_SYSROOT)
if(NOT DESKCLOCK_SYSROOT)
  set(DESKCLOCK_SYSROOT ${CMAKE_BINARY_DIR}/sysroot)
endif()
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile)
  get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
  execute_process(
    COMMAND ${source_dir}/scripts/make-sysroot --stamp ${DESKCLOCK_DEBIAN_ARCH}
    OUTPUT_VARIABLE wanted
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/make-sysroot --stamp ${DESKCLOCK_DEBIAN_ARCH} failed")
  endif()
  set(made "")
  if(EXISTS ${DESKCLOCK_SYSROOT}/.deskclock-packages)
    file(STRINGS ${DESKCLOCK_SYSROOT}/.deskclock-packages made LIMIT_COUNT 1)
  endif()
  if(NOT made STREQUAL wanted)
    if(made STREQUAL "")
      set(state "no ${DESKCLOCK_DEBIAN_ARCH} sysroot in ${DESKCLOCK_SYSROOT}")
    else()
      set(state "the ${DESKCLOCK_DEBIAN_ARCH} sysroot in ${DESKCLOCK_SYSROOT} is out of date")
    endif()
    message(FATAL_ERROR "${state}: make it first with\n"
                        "  scripts/make-sysroot ${DESKCLOCK_DEBIAN_ARCH} ${DESKCLOCK_SYSROOT}\n"
                        "(scripts/install-deps --test makes both cross builds' sysroots)")
  endif()
endif()

set(CMAKE_SYSROOT ${DESKCLOCK_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the target's .pc files, and names their folders under the sysroot.
set(ENV{PKG_CONFIG_LIBDIR}
    ${DESKCLOCK_SYSROOT}/usr/lib/${DESKCLOCK_CROSS_TRIPLET}/pkgconfig:${DESKCLOCK_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${DESKCLOCK_SYSROOT})
set(ENV{PKG_CONFIG_PATH} "")
# The libraries' own dependencies are linked from the sysroot too.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${DESKCLOCK_SYSROOT}/usr/lib/${DESKCLOCK_CROSS_TRIPLET}:${DESKCLOCK_SYSROOT}/lib/${DESKCLOCK_CROSS_TRIPLET}")
# What runs a target binary here: tests, and the snapshot the largest icon
# is cut from. -L: the target's dynamic loader and libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR ${DESKCLOCK_CROSS_QEMU};-L;${DESKCLOCK_SYSROOT})
