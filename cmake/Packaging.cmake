# The icon, the install rules and the Debian package, kept apart from the
# targets so that packaging settings live in one place.
# The icon is the clock's own picture: the dial cut square out of a snapshot.
add_executable(mkicon tools/mkicon.cpp)
target_link_libraries(mkicon PRIVATE deskclock_core)
set(DESKCLOCK_ICON_SNAPSHOT ${CMAKE_BINARY_DIR}/generated/icon-snapshot.png)
set(DESKCLOCK_ICON ${CMAKE_BINARY_DIR}/generated/deskclock.png)
add_custom_command(
  OUTPUT ${DESKCLOCK_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND deskclock --snapshot ${DESKCLOCK_ICON_SNAPSHOT} --at "2025-06-21 10:08:36"
  COMMAND mkicon ${DESKCLOCK_ICON_SNAPSHOT} ${DESKCLOCK_ICON} 384 8 256
  DEPENDS deskclock mkicon
  COMMENT "Drawing the icon with deskclock --snapshot")
add_custom_target(deskclock_icon ALL DEPENDS ${DESKCLOCK_ICON})

include(GNUInstallDirs)
install(TARGETS deskclock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/deskclock.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/deskclock.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DESKCLOCK_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME deskclock)
set(CPACK_PACKAGE_VENDOR "deskclock")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen VGA desk clock from the DOS era")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A ray-traced checkerboard floor under a dithered sky with five shaded balls, an analog dial with "
       "a date panel, and hands drawn in exclusive-or mode. Hold Ctrl to step through four colour themes.")
set(CPACK_PACKAGE_CONTACT "deskclock maintainers <deskclock@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps names every run-time library the binary links, with the
# versions it needs (libsdl2-2.0-0, libpng16-16, zlib, the C run-time);
# without it, the two the clock cannot start without.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libpng16-16")
endif()
include(CPack)

if(DESKCLOCK_TESTS)
  add_test(NAME package_contents
           COMMAND ${CMAKE_SOURCE_DIR}/tests/package/check_deb.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_contents PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
