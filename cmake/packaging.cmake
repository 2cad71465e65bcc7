# The Debian package of the Linux programs, made by cpack in the build tree:
#   cpack --config build/CPackConfig.cmake -B build/package
# Its version is the project version; its run-time dependencies (Qt 6, the
# C++ runtime) are worked out by dpkg-shlibdeps from the binaries.
include(GNUInstallDirs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hardpoint-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tevlo)
set(CPACK_PACKAGE_CONTACT "Tevlo Hardpoint Editor developers <hardpoint-editor@tevlo.example>")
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

# Debian's documentation files every package carries.
set(DEB_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
               ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nf -k changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/debian
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${DEB_DOC_DIR})

include(CPack)
