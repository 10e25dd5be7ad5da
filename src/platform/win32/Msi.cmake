# SPDX-License-Identifier: MIT
# Builds the installer OUT from WXS and FILES with wixl, the same bytes each
# time: the files are copied into a folder of their own dated by the
# release (SOURCE_DATE_EPOCH, else the source tree's commit time), as the
# cabinet inside keeps each file's date; wixl stamps the package with the
# time it runs and a new package code, so it runs at the release's time
# through libfaketime, and the package code is then set to PACKAGE_CODE
# (msibuild, from msitools).
#   cmake -DWIXL=... -DMSIBUILD=... -DFAKETIME_LIBRARY=... -DWXS=... -DFILES=a;b
#         -DOUT=... -DPACKAGE_CODE=... -DSUBJECT=... -DSOURCE_DIR=... -P Msi.cmake
set(RELEASE_EPOCH_FALLBACK 315532800)  # 1980-01-01, as the zip beside it, without a commit
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ReleaseEpoch.cmake)
string(TIMESTAMP date "%Y-%m-%d %H:%M:%S" UTC)
file(REMOVE ${OUT})
set(stage ${OUT}.files)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
foreach(file IN LISTS FILES)
  file(COPY ${file} DESTINATION ${stage})
  get_filename_component(name ${file} NAME)
  execute_process(COMMAND touch -d "@$ENV{SOURCE_DATE_EPOCH}" ${stage}/${name})
endforeach()
set(clock "")
if(EXISTS "${FAKETIME_LIBRARY}")
  set(clock ${CMAKE_COMMAND} -E env LD_PRELOAD=${FAKETIME_LIBRARY} "FAKETIME=@${date}" TZ=UTC)
else()
  message(WARNING "libfaketime is missing: the installer carries the time it was built")
endif()
execute_process(COMMAND ${clock} ${WIXL} --arch x64 --output ${OUT} ${WXS} WORKING_DIRECTORY ${stage}
                RESULT_VARIABLE failed)
file(REMOVE_RECURSE ${stage})
if(failed)
  message(FATAL_ERROR "wixl could not build ${OUT}")
endif()
execute_process(COMMAND ${clock} ${MSIBUILD} ${OUT} -s "${SUBJECT}" "The deskclock developers" "x64;1033"
                        "{${PACKAGE_CODE}}" RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "msibuild could not set the package code of ${OUT}")
endif()
