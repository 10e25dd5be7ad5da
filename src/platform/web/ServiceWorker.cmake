# SPDX-License-Identifier: MIT
# Writes SITE/sw.js from TEMPLATE: the files NAMES it caches when it is
# installed, and its cache's version: VERSION and the first 16 hex digits of
# a SHA-256 over the name and contents of every file in SITE but sw.js. Any
# change to any file of the site, cached at install or not, is so a change
# to sw.js's bytes, which is what makes a browser install the new version.
#   cmake -DSITE=... -DTEMPLATE=... -DVERSION=... -DNAMES=a,b -P ServiceWorker.cmake
string(REPLACE "," ";" NAMES "${NAMES}")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(digests "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
endforeach()
set(quoted "")
foreach(name IN LISTS NAMES)
  if(NOT name STREQUAL "./" AND NOT EXISTS ${SITE}/${name})
    message(FATAL_ERROR "sw.js would cache ${name}, which the site does not have")
  endif()
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 all "${digests}")
string(SUBSTRING ${all} 0 16 all)
set(DESKCLOCK_SITE_VERSION "${VERSION}-${all}")
list(JOIN quoted ", " DESKCLOCK_SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
