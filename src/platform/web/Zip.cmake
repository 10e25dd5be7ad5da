# SPDX-License-Identifier: MIT
# Packs every file of SITE into OUT (deskclock-web-VERSION.zip) under one
# top folder, deskclock-web-VERSION/, each entry dated by the release: the
# time SOURCE_DATE_EPOCH gives, else the time of the source tree's commit
# (else now). A static server tells a browser whether a file changed by its
# date: a release unpacked over the one before must be newer than it, or the
# browser is told that nothing changed and keeps the old page.
#   cmake -DSITE=... -DOUT=... -DVERSION=... -DSOURCE_DIR=... -P Zip.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ReleaseEpoch.cmake)
# string(TIMESTAMP) gives SOURCE_DATE_EPOCH's time where it is set.
string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)
set(top deskclock-web-${VERSION})
set(stage ${OUT}.files)
file(REMOVE_RECURSE ${stage})
# Readable by all, executable by none, whatever the build left (emcc marks
# the wasm executable).
file(COPY ${SITE}/ DESTINATION ${stage}/${top} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE names LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/${top}/*)
list(SORT names)
file(REMOVE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip "--mtime=${date}" ${names}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
file(REMOVE_RECURSE ${stage})
if(failed)
  message(FATAL_ERROR "could not pack ${OUT}")
endif()
