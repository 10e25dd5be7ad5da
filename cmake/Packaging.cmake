# SPDX-License-Identifier: MIT
# The icon, the install rules and the Debian package, kept apart from the
# targets so that packaging settings live in one place.

# --- What a packager sets, once -------------------------------------------
# cmake -DDESKCLOCK_MAINTAINER="Name <address>" -DDESKCLOCK_HOMEPAGE=... :
# the package's control fields, the man page and the AppStream file all
# take them from here.
set(DESKCLOCK_MAINTAINER "The deskclock developers <deskclock@users.noreply.github.com>"
    CACHE STRING "Who maintains the package: Name <address>")
set(DESKCLOCK_HOMEPAGE "https://deskclock.github.io/" CACHE STRING "The project's home page")
set(DESKCLOCK_BUG_URL "https://github.com/deskclock/deskclock/issues" CACHE STRING "Where to report bugs")
set(DESKCLOCK_SOURCE_URL "https://github.com/deskclock/deskclock" CACHE STRING "Where the source is published")
set(DESKCLOCK_SCREENSHOT_URL "" CACHE STRING
    "The README's picture as published, for software centres (empty: docs/deskclock.png of this release's tag at DESKCLOCK_SOURCE_URL)")
if(NOT DESKCLOCK_SCREENSHOT_URL)
  set(DESKCLOCK_SCREENSHOT_URL "${DESKCLOCK_SOURCE_URL}/raw/v${PROJECT_VERSION}/docs/deskclock.png")
endif()

# --- The release, from the Debian changelog -------------------------------
# The changelog's newest entry must be this project() version; its date is
# the release date the man page and the AppStream file show. Every entry
# becomes an AppStream release.
set(DESKCLOCK_CHANGELOG ${CMAKE_SOURCE_DIR}/data/changelog)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DESKCLOCK_CHANGELOG})
file(STRINGS ${DESKCLOCK_CHANGELOG} changelog_lines REGEX "^deskclock \\(|^ -- ")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(DESKCLOCK_APPSTREAM_RELEASES "")
set(DESKCLOCK_RELEASE_DATE "")
set(entry_version "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^deskclock \\(([^)]+)\\)")
    set(entry_version ${CMAKE_MATCH_1})
  elseif(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) "
         AND entry_version)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    set(day ${CMAKE_MATCH_1})
    if(month LESS 10)
      set(month 0${month})
    endif()
    if(day LESS 10)
      set(day 0${day})
    endif()
    set(date ${CMAKE_MATCH_3}-${month}-${day})
    if(NOT DESKCLOCK_RELEASE_DATE)
      if(NOT entry_version STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "data/changelog's newest entry is ${entry_version}, project() says "
                            "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}.")
      endif()
      set(DESKCLOCK_RELEASE_DATE ${date})
    endif()
    string(APPEND DESKCLOCK_APPSTREAM_RELEASES
           "    <release version=\"${entry_version}\" date=\"${date}\"/>\n")
    set(entry_version "")
  endif()
endforeach()
if(NOT DESKCLOCK_RELEASE_DATE)
  message(FATAL_ERROR "data/changelog has no complete entry for ${PROJECT_VERSION}.")
endif()

# --- Files made at build time ---------------------------------------------
include(GNUInstallDirs)
set(generated ${CMAKE_BINARY_DIR}/generated)
find_program(GZIP gzip REQUIRED)

# Compressed with no name or time stamp in the header (gzip -n), so the
# same text always gives the same bytes.
function(deskclock_gzip input output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP} -DINPUT=${input} -DOUTPUT=${output} -P
            ${CMAKE_SOURCE_DIR}/cmake/Gzip.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/Gzip.cmake
    COMMENT "Compressing ${output}")
endfunction()

configure_file(data/deskclock.6 ${generated}/deskclock.6 @ONLY)
configure_file(data/copyright ${generated}/copyright @ONLY)
deskclock_gzip(${generated}/deskclock.6 ${generated}/deskclock.6.gz)
deskclock_gzip(${DESKCLOCK_CHANGELOG} ${generated}/changelog.gz)

# The icons. The largest is the clock's own picture, the dial cut square out
# of a snapshot; below it a plain dial that reads at 16 pixels, where the
# picture would blur (mkicon, defined with the window's own icon it draws).
set(DESKCLOCK_ID io.github.deskclock.deskclock)  # AppStream id, desktop file and icon name
set(icons "")
foreach(size IN LISTS DESKCLOCK_ICON_SIZES)
  set(icon ${generated}/icons/${size}x${size}/${DESKCLOCK_ID}.png)
  if(size EQUAL 256)
    set(snapshot ${generated}/icon-snapshot.png)
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
      # Through qemu-user in a cross build (CMake before 3.28 adds no emulator here).
      COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:deskclock> --snapshot ${snapshot} --at
              "2025-06-21 10:08:36"
      COMMAND ${DESKCLOCK_MKICON} cut ${snapshot} ${icon} 384 8 256
      DEPENDS deskclock ${DESKCLOCK_MKICON_DEPENDS}
      COMMENT "Drawing the ${size} pixel icon with deskclock --snapshot")
  else()
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
      COMMAND ${DESKCLOCK_MKICON} dial ${icon} ${size}
      DEPENDS ${DESKCLOCK_MKICON_DEPENDS}
      COMMENT "Drawing the ${size} pixel icon")
  endif()
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

configure_file(data/${DESKCLOCK_ID}.metainfo.xml ${generated}/${DESKCLOCK_ID}.metainfo.xml @ONLY)
add_custom_target(deskclock_data ALL DEPENDS ${icons} ${generated}/deskclock.6.gz ${generated}/changelog.gz)

# --- Install rules ---------------------------------------------------------
install(TARGETS deskclock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${generated}/deskclock.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/${DESKCLOCK_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${DESKCLOCK_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Screen savers: XScreenSaver runs its hacks from a folder of its own and
# its settings read each hack's options beside its others; xsecurelock runs
# saver_* modules from its helper folder. Both reach the one program.
set(DESKCLOCK_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/deskclock)
file(RELATIVE_PATH SAVER_TO_PROGRAM ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xsecurelock ${DESKCLOCK_PROGRAM})
configure_file(data/saver/saver_deskclock.in ${generated}/saver_deskclock @ONLY)
file(RELATIVE_PATH hack_target ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver ${DESKCLOCK_PROGRAM})
file(MAKE_DIRECTORY ${generated}/xscreensaver)
file(CREATE_LINK ${hack_target} ${generated}/xscreensaver/deskclock SYMBOLIC)
install(FILES ${generated}/xscreensaver/deskclock DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
install(FILES data/saver/deskclock.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(PROGRAMS ${generated}/saver_deskclock DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xsecurelock)

# --- The Debian package ----------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME deskclock)
set(CPACK_PACKAGE_VENDOR "The deskclock developers")
set(CPACK_PACKAGE_CONTACT "${DESKCLOCK_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${DESKCLOCK_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen VGA desk clock from the DOS era")
# Two paragraphs below the summary; cpack indents each line and marks the
# empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desk clock as it ran on a 640x480, 16-colour VGA screen: a ray-traced
checkerboard floor under a dithered sky with five shaded balls, an analog
dial with a Russian caption and a date panel, and hands drawn in
exclusive-or mode. It fills the screen, or runs in a window.

Holding Ctrl steps through four colour themes; any other key ends the
clock. It can also draw its picture into a PNG file without a display.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build's package is the target's (cmake/toolchains/), with its
# run-time libraries worked out against the sysroot: the libraries found
# there, the packages they came from in the sysroot's own dpkg database
# (scripts/make-sysroot), read with the target's objdump.
if(CMAKE_CROSSCOMPILING AND DESKCLOCK_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DESKCLOCK_DEBIAN_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
      ${DESKCLOCK_SYSROOT}/usr/lib/${DESKCLOCK_CROSS_TRIPLET} ${DESKCLOCK_SYSROOT}/lib/${DESKCLOCK_CROSS_TRIPLET})
  set(DESKCLOCK_SHLIBDEPS_ENV "DPKG_ADMINDIR=${DESKCLOCK_SYSROOT}/var/lib/dpkg;DEB_HOST_ARCH=${DESKCLOCK_DEBIAN_ARCH}")
  list(APPEND DESKCLOCK_SHLIBDEPS_ENV "OBJDUMP=${DESKCLOCK_CROSS_TRIPLET}-objdump")
  configure_file(cmake/CrossPackage.cmake.in ${CMAKE_BINARY_DIR}/CrossPackage.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CrossPackage.cmake)
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# Its folders 0755 whatever the umask of whoever builds it.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/FolderModes.cmake)
# The package lands under the build folder, never in the source tree.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# dpkg-shlibdeps names every run-time library the binary links, with the
# versions it needs. Without it (or with -DDESKCLOCK_SHLIBDEPS=OFF, where it
# cannot read the binary, as when cross-building) the same libraries are
# named unversioned; check_deb.sh holds the two lists to the same names.
option(DESKCLOCK_SHLIBDEPS "Let dpkg-shlibdeps name the package's run-time libraries" ON)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS AND DESKCLOCK_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libdecor-0-0, libdrm2, libevdev2, libpng16-16, libudev1, \
libwayland-client0, libx11-6, libxkbcommon0, libxrandr2, libxss1, zlib1g")
  if(NOT DESKCLOCK_STATIC_CXX_RUNTIME)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libgcc-s1, libstdc++6")
  endif()
endif()
# No host draws through OpenGL: X11 sends plain images, Wayland and the
# console paint in memory. libdecor draws a window's frame on Wayland
# through a plugin it loads, where the compositor draws none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
include(CPack)

