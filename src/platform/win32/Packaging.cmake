# SPDX-License-Identifier: MIT
# What the Windows build ships: the icon (mkicon's dials at every size
# Windows asks for, in one .ico), the resources linked into deskclock.exe
# (icon, version information, manifest), the zip
# deskclock-windows-VERSION.zip and the installer deskclock-windows-VERSION.msi.
# Both are made from fixed inputs with fixed dates, so two builds give the
# same bytes.
find_program(DESKCLOCK_ICOTOOL icotool REQUIRED DOC "icotool (Debian package icoutils)")
find_program(DESKCLOCK_WIXL wixl REQUIRED DOC "wixl (Debian package wixl)")
find_program(DESKCLOCK_ZIP zip REQUIRED DOC "Info-ZIP's zip (Debian package zip)")
set(win ${CMAKE_BINARY_DIR}/windows)
file(MAKE_DIRECTORY ${win})

set(ico_sizes 16 20 24 32 40 48 64 128 256)
set(ico_pngs "")
foreach(size IN LISTS ico_sizes)
  add_custom_command(
    OUTPUT ${win}/icon-${size}.png
    COMMAND ${DESKCLOCK_MKICON} dial ${win}/icon-${size}.png ${size}
    DEPENDS deskclock_native_tools
    COMMENT "Drawing the ${size} pixel icon")
  list(APPEND ico_pngs ${win}/icon-${size}.png)
endforeach()
# The 256 pixel one stays PNG inside the .ico, as Windows Vista and later read it.
list(FILTER ico_pngs EXCLUDE REGEX "icon-256")
set(DESKCLOCK_ICO ${win}/deskclock.ico)
add_custom_command(
  OUTPUT ${DESKCLOCK_ICO}
  COMMAND ${DESKCLOCK_ICOTOOL} --create --output=${DESKCLOCK_ICO} ${ico_pngs} --raw=${win}/icon-256.png
  DEPENDS ${ico_pngs} ${win}/icon-256.png
  COMMENT "Making deskclock.ico")

set(DESKCLOCK_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(DESKCLOCK_VERSION_QUAD "${PROJECT_VERSION}.0")
set(DESKCLOCK_MANIFEST ${win}/deskclock.manifest)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/deskclock.manifest ${DESKCLOCK_MANIFEST} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/deskclock.rc.in ${win}/deskclock.rc @ONLY)
set_source_files_properties(${win}/deskclock.rc PROPERTIES OBJECT_DEPENDS "${DESKCLOCK_ICO};${DESKCLOCK_MANIFEST}")
target_sources(deskclock PRIVATE ${win}/deskclock.rc)

# The zip's and the installer's other files.
set(DESKCLOCK_STAGE ${win}/stage)
file(MAKE_DIRECTORY ${DESKCLOCK_STAGE})
set(DESKCLOCK_SOURCE_URL "https://github.com/deskclock/deskclock" CACHE STRING "Where the source is published")
configure_file(${CMAKE_SOURCE_DIR}/data/copyright ${win}/copyright.txt @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/README-windows.txt ${win}/README.txt @ONLY)
# Text files with Windows' line ends, for Notepad before 2018.
foreach(pair "${CMAKE_SOURCE_DIR}/LICENSE;LICENSE.txt" "${win}/copyright.txt;COPYRIGHT.txt" "${win}/README.txt;README.txt")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${from} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${DESKCLOCK_STAGE}/${to}.new "${text}")
  file(COPY_FILE ${DESKCLOCK_STAGE}/${to}.new ${DESKCLOCK_STAGE}/${to} ONLY_IF_DIFFERENT)
  file(REMOVE ${DESKCLOCK_STAGE}/${to}.new)
endforeach()

set(release_texts "${DESKCLOCK_STAGE}/LICENSE.txt\;${DESKCLOCK_STAGE}/COPYRIGHT.txt\;${DESKCLOCK_STAGE}/README.txt")
set(DESKCLOCK_EXE ${CMAKE_BINARY_DIR}/deskclock.exe)
set(DESKCLOCK_SCR ${CMAKE_BINARY_DIR}/deskclock.scr)
set(zip ${CMAKE_BINARY_DIR}/deskclock-windows-${PROJECT_VERSION}.zip)
add_custom_command(
  OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -DZIP=${DESKCLOCK_ZIP} -DOUT=${zip} -DTOP=deskclock-windows-${PROJECT_VERSION} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          "-DFILES=${DESKCLOCK_EXE}\;${DESKCLOCK_SCR}\;${release_texts}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/Zip.cmake
  DEPENDS deskclock ${CMAKE_CURRENT_SOURCE_DIR}/Zip.cmake ${DESKCLOCK_STAGE}/README.txt
  COMMENT "Packing deskclock-windows-${PROJECT_VERSION}.zip")

# The installer's identifiers: the product's by its version, the package's
# by the version too (it names one build of one release).
string(UUID DESKCLOCK_MSI_PRODUCT NAMESPACE 8C5B3F60-2A4E-4E0F-9B8D-6F1C2D3E4A51 NAME "product ${PROJECT_VERSION}" TYPE SHA1 UPPER)
string(UUID DESKCLOCK_MSI_PACKAGE NAMESPACE 8C5B3F60-2A4E-4E0F-9B8D-6F1C2D3E4A51 NAME "package ${PROJECT_VERSION}" TYPE SHA1 UPPER)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/deskclock.wxs.in ${win}/deskclock.wxs @ONLY)
set(msi ${CMAKE_BINARY_DIR}/deskclock-windows-${PROJECT_VERSION}.msi)
find_program(DESKCLOCK_MSIBUILD msibuild REQUIRED DOC "msibuild (Debian package msitools)")
find_file(DESKCLOCK_FAKETIME_LIBRARY libfaketime.so.1 PATHS /usr/lib/x86_64-linux-gnu/faketime
          /usr/lib/aarch64-linux-gnu/faketime NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "libfaketime, which gives wixl the release's time (Debian package libfaketime)")
add_custom_command(
  OUTPUT ${msi}
  COMMAND ${CMAKE_COMMAND} -DWIXL=${DESKCLOCK_WIXL} -DMSIBUILD=${DESKCLOCK_MSIBUILD}
          -DFAKETIME_LIBRARY=${DESKCLOCK_FAKETIME_LIBRARY} -DWXS=${win}/deskclock.wxs -DOUT=${msi}
          "-DFILES=${DESKCLOCK_EXE}\;${DESKCLOCK_SCR}\;${DESKCLOCK_ICO}\;${release_texts}"
          -DPACKAGE_CODE=${DESKCLOCK_MSI_PACKAGE} "-DSUBJECT=deskclock ${PROJECT_VERSION}"
          -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/Msi.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS deskclock ${win}/deskclock.wxs ${DESKCLOCK_ICO} ${DESKCLOCK_STAGE}/README.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/Msi.cmake
  COMMENT "Building deskclock-windows-${PROJECT_VERSION}.msi with wixl")
add_custom_target(deskclock_release ALL DEPENDS ${zip} ${msi})
