# SPDX-License-Identifier: MIT
# Writes SITE/sw.js from TEMPLATE: the list of files NAMES it caches, and
# its cache's version, VERSION and the first 16 hex digits of a SHA-256 over
# those files' names and contents.
#   cmake -DSITE=... -DTEMPLATE=... -DVERSION=... -DNAMES=a,b -P ServiceWorker.cmake
string(REPLACE "," ";" NAMES "${NAMES}")
set(digests "")
set(quoted "")
foreach(name IN LISTS NAMES)
  if(name STREQUAL "./")
    set(file ${SITE}/index.html)
  else()
    set(file ${SITE}/${name})
  endif()
  file(SHA256 ${file} digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 all "${digests}")
string(SUBSTRING ${all} 0 16 all)
set(DESKCLOCK_SITE_VERSION "${VERSION}-${all}")
list(JOIN quoted ", " DESKCLOCK_SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
