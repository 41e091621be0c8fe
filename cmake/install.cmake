# The installed game (cmake --install build --prefix PREFIX) and its Debian package
# (cd build && cpack -G DEB).
#
#   bin/zoruteka                        the launcher: sets up the player's game folder, runs the game
#   libexec/zoruteka/zoruteka           the game
#   share/zoruteka/プログラム/           stage files and protect.pack, read-only
#   share/zoruteka/starter/su01.pack    a first user stage, when the build makes one
#   share/applications, share/metainfo, share/icons/hicolor/NxN/apps
#
# The content folders install their own outputs into ZORUTEKA_INSTALL_DATA_DIR.
include(GNUInstallDirs)

set(ZORUTEKA_VERSION 1.0.0)
set(ZORUTEKA_RELEASE_DATE 2025-01-01)
set(ZORUTEKA_APP_ID org.zoruteka.Zoruteka)
set(ZORUTEKA_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/zoruteka)
set(ZORUTEKA_EXE_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zoruteka)
set(ZORUTEKA_INSTALL_DATA_DIR "${ZORUTEKA_SHARE_DIR}/プログラム")
# Read-only for everyone: the launcher links to these and the game only reads them.
set(ZORUTEKA_DATA_PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
# A starter user stage copied into a new player's folder, when the build makes one.
set(ZORUTEKA_STARTER_USER_STAGE ${CMAKE_BINARY_DIR}/content/su01.pack
    CACHE FILEPATH "First user stage given to each new player (installed when it exists)")

macro(zoruteka_install_rules)
  install(TARGETS zoruteka RUNTIME DESTINATION ${ZORUTEKA_EXE_DIR})
  # Tested at install time: the build makes it, or does not.
  install(CODE "
    if(EXISTS \"${ZORUTEKA_STARTER_USER_STAGE}\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${ZORUTEKA_SHARE_DIR}/starter\"
           TYPE FILE PERMISSIONS ${ZORUTEKA_DATA_PERMISSIONS}
           RENAME su01.pack FILES \"${ZORUTEKA_STARTER_USER_STAGE}\")
    endif()")

  # The launcher finds the game relative to itself, so any prefix works.
  file(RELATIVE_PATH ZORUTEKA_BIN_TO_PREFIX "/p/${CMAKE_INSTALL_BINDIR}" "/p")
  set(ZORUTEKA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/zoruteka.sh.in ${ZORUTEKA_PACKAGING_OUT}/zoruteka @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/zoruteka.desktop.in
                 ${ZORUTEKA_PACKAGING_OUT}/${ZORUTEKA_APP_ID}.desktop @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/zoruteka.metainfo.xml.in
                 ${ZORUTEKA_PACKAGING_OUT}/${ZORUTEKA_APP_ID}.metainfo.xml @ONLY)
  install(PROGRAMS ${ZORUTEKA_PACKAGING_OUT}/zoruteka DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${ZORUTEKA_PACKAGING_OUT}/${ZORUTEKA_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${ZORUTEKA_PACKAGING_OUT}/${ZORUTEKA_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endmacro()

# The package: what the executable links is found by dpkg-shlibdeps; the font the
# text is drawn in and the soundfont the music plays through are named here.
macro(zoruteka_package)
  set(CPACK_PACKAGE_NAME zoruteka)
  set(CPACK_PACKAGE_VERSION ${ZORUTEKA_VERSION})
  set(CPACK_PACKAGE_VENDOR "ゾルテカ maintainers")
  set(CPACK_PACKAGE_CONTACT "ゾルテカ maintainers <maintainers@users.noreply.c-seed-59219bd0.example>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block-shooting game with fifty stages and a stage editor")
  set(CPACK_PACKAGE_DESCRIPTION "ゾルテカ (Zoruteka) is a single-player block-shooting game: \
steer the paddle with the mouse, the arrow keys or a gamepad and shoot balls through \
fifty stages of blocks. A stage editor lets you paint a stage of your own and test-play it.")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, timgm6mb-soundfont")
  include(CPack)
endmacro()
