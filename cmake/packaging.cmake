# The Debian package of the Linux programs, made by cpack in the build tree:
#   cpack --config build/CPackConfig.cmake -B build/package
# Its version is the project version; its run-time dependencies (Qt 6, the
# C++ runtime) are worked out by dpkg-shlibdeps from the binaries.
include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hardpoint-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tevlo)
# The package's maintainer is the project team; a packager who ships it sets
# their own address here (-DHARDPOINT_MAINTAINER="Name <address>").
set(HARDPOINT_MAINTAINER "The Tevlo Hardpoint Editor developers <hardpoint-editor@tevlo.example>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")
set(CPACK_PACKAGE_CONTACT "${HARDPOINT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the hardpoints of ship-mesh IFF files")
# The summary is the synopsis line; CPack indents the body below it.
set(CPACK_PACKAGE_DESCRIPTION
    "Tevlo Hardpoint Editor edits the hardpoint table of ship-mesh files: named
mount points with a position and an orientation, kept in a FORM HARD inside
the mesh's FORM DETA. Every other part of the file is carried over
untouched.

This package holds the desktop editor (hardpoint-editor) and the
command-line tool for batch work (hardpoints).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The tree is built with debug information; the package ships without it.
set(CPACK_STRIP_FILES ON)
# Only the programs and their data: no test or benchmark install rules.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")

# Debian's documentation files every package carries, the changelog made
# from CHANGELOG.md, and the notices of what the programs carry.
set(DEB_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND
    ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/CHANGELOG.md
    -DOUTPUT=${CMAKE_BINARY_DIR}/debian/changelog -DPACKAGE=${CPACK_PACKAGE_NAME}
    "-DMAINTAINER=${HARDPOINT_MAINTAINER}" -DVERSION=${PROJECT_VERSION} -P
    ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMAND gzip -9nf -k changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  VERBATIM)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/debian)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
              ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES DESTINATION ${DEB_DOC_DIR})

include(CPack)
