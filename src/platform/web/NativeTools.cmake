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
ExternalProject_Add(
  deskclock_native_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${native_tools}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DDESKCLOCK_TESTS=OFF -DDESKCLOCK_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${native_tools} --target mkimages mkicon
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${DESKCLOCK_MKIMAGES} ${DESKCLOCK_MKICON})
