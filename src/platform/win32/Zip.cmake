# SPDX-License-Identifier: MIT
# Packs FILES into OUT under one top folder TOP, each entry dated by the
# release (SOURCE_DATE_EPOCH, else the source tree's commit time), so that
# two builds of one commit give the same zip.
#   cmake -DZIP=zip -DOUT=... -DTOP=... -DFILES=a;b -DSOURCE_DIR=... -P Zip.cmake
set(RELEASE_EPOCH_FALLBACK 315532800)  # 1980-01-01, a zip's first day, without a commit
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ReleaseEpoch.cmake)
set(stage ${OUT}.files)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${TOP})
set(names "")
foreach(file IN LISTS FILES)
  file(COPY ${file} DESTINATION ${stage}/${TOP} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  get_filename_component(name ${file} NAME)
  list(APPEND names ${TOP}/${name})
endforeach()
list(SORT names)
file(REMOVE ${OUT})
# Info-ZIP's zip without its extra fields (-X: no access or change times,
# no owner), every entry dated by the release in UTC.
foreach(name IN LISTS names ITEMS ${TOP})
  execute_process(COMMAND touch -d "@$ENV{SOURCE_DATE_EPOCH}" ${stage}/${name})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -q ${OUT} ${names} WORKING_DIRECTORY ${stage}
                RESULT_VARIABLE failed)
file(REMOVE_RECURSE ${stage})
if(failed)
  message(FATAL_ERROR "could not pack ${OUT}")
endif()
