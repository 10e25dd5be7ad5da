# SPDX-License-Identifier: MIT
# The tools of the web build run here, at build time: mkimages converts the
# fonts for the built-in images and mkicon draws the page's icons. Compiled
# with emscripten they would be WebAssembly, and mkicon needs libpng, which
# the web build has not; so they come from a build of this same tree for
# this machine, in the build folder's native/, tools only. It is remade with
# every build (a no-op when nothing changed), so a change to a tool reaches
# the site.
include(ExternalProject)
set(native_tools ${CMAKE_BINARY_DIR}/native)
set(DESKCLOCK_MKIMAGES ${native_tools}/mkimages)
set(DESKCLOCK_MKICON ${native_tools}/mkicon)
set(native_targets mkimages mkicon)
set(native_tests OFF)
# A cross build's tests hold the target's clock against this machine's, and
# read the screen back with this machine's screen_check (tests/cross).
if(DESKCLOCK_CROSS_TRIPLET AND DESKCLOCK_TESTS)
  set(DESKCLOCK_NATIVE_CLOCK ${native_tools}/deskclock)
  set(DESKCLOCK_NATIVE_SCREEN_CHECK ${native_tools}/tests/e2e/screen_check)
  list(APPEND native_targets deskclock screen_check)
  set(native_tests ON)
endif()
ExternalProject_Add(
  deskclock_native_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${native_tools}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DDESKCLOCK_TESTS=${native_tests} -DDESKCLOCK_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${native_tools} --target ${native_targets}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${DESKCLOCK_MKIMAGES} ${DESKCLOCK_MKICON} ${DESKCLOCK_NATIVE_CLOCK}
                   ${DESKCLOCK_NATIVE_SCREEN_CHECK})
