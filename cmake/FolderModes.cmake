# SPDX-License-Identifier: MIT
# Run by CPack on the tree it has installed, before it makes the package of
# it (CPACK_PRE_BUILD_SCRIPTS). CMake makes an install's folders with the
# mode the umask leaves, so a package built under umask 077 would carry 0700
# folders, and dpkg would make /usr/share/doc/deskclock, or XScreenSaver's
# config folder that other packages share, unreadable to every other user.
# Every folder of the package is 0755, whoever built it; the files have the
# modes their install rules give them already.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND folders "${entry}")
  endif()
endforeach()
if(folders)
  file(CHMOD ${folders} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                              WORLD_EXECUTE)
endif()
