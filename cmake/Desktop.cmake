# The program on the desktop: what `cmake --install` puts under the prefix
# and what `cpack -G DEB` packs.
#   bin/brisendal, bin/quorracopy
#   share/applications/brisendal.desktop
#   share/icons/hicolor/scalable/apps/brisendal.svg and NxN/apps/brisendal.png
#   share/doc/brisendal/: the user guide (user-guide.html and its pictures,
#     which Help > "Brisendal Web Page..." opens), LICENSE, copyright
include(GNUInstallDirs)
# The guide lies where the program looks for it (app/FTPUserGuide.h).
set(BRISENDAL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/brisendal)

set(BRISENDAL_ICON_SIZES 16 22 24 32 48 64 128 256)
set(BRISENDAL_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/images/brisendal.svg)

# The PNG icons are drawn from the SVG at build time (rsvg-convert, Debian's
# librsvg2-bin).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(_icons)
foreach(size ${BRISENDAL_ICON_SIZES})
  set(_png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/brisendal.png)
  add_custom_command(
    OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -f png -o ${_png} ${BRISENDAL_ICON_SVG}
    DEPENDS ${BRISENDAL_ICON_SVG}
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND _icons ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(brisendal_icons ALL DEPENDS ${_icons})
install(FILES ${BRISENDAL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/brisendal.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The user guide as one HTML page with its pictures, in build/doc/ (the
# copy a program that is not installed opens) and installed.
set(BRISENDAL_GUIDE_DIR ${CMAKE_BINARY_DIR}/doc)
file(GLOB _guide_images CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.png)
add_custom_command(
  OUTPUT ${BRISENDAL_GUIDE_DIR}/user-guide.html
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/make-user-guide.py
          ${CMAKE_SOURCE_DIR}/docs/user-guide.md ${BRISENDAL_GUIDE_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/user-guide.md ${CMAKE_SOURCE_DIR}/scripts/make-user-guide.py ${_guide_images}
  COMMENT "User guide"
  VERBATIM)
add_custom_target(brisendal_guide ALL DEPENDS ${BRISENDAL_GUIDE_DIR}/user-guide.html)
install(DIRECTORY ${BRISENDAL_GUIDE_DIR}/ DESTINATION ${BRISENDAL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${BRISENDAL_DOCDIR})
# Debian looks for the licence under this name.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${BRISENDAL_DOCDIR} RENAME copyright)

# The Debian package: the same content under /usr, its shared-library
# dependencies found by dpkg-shlibdeps, and xdg-open for the guide.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisendal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brisendal developers")
set(CPACK_PACKAGE_CONTACT "Brisendal developers <brisendal@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop FTP client with the quorracopy installation copier")
set(CPACK_PACKAGE_DESCRIPTION
    "Brisendal explores FTP sites (plain FTP, explicit and implicit TLS) in a folder tree beside the local drives and moves files between them. quorracopy copies the folder it was started from to the home folder.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY brisendal)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# fonts-liberation: the Arial- and Times-metric faces that quorracopy asks for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, fonts-liberation")
# The packed programs without their debugging information.
set(CPACK_STRIP_FILES ON)
include(CPack)
