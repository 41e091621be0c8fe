# The installed game (cmake --install build --prefix PREFIX) and its Debian package
# (cd build && cpack -G DEB, in any locale).
#
#   games/zoruteka                      the launcher: sets up the player's game folder, runs the game
#   libexec/zoruteka/zoruteka           the game
#   share/zoruteka/プログラム/           stage files and protect.pack, read by the game only
#   share/zoruteka/starter/su01.pack    a first user stage, when the build makes one
#   share/applications, share/metainfo, share/icons/hicolor/NxN/apps
#   share/man/man6/zoruteka.6.gz        the manual page
#   share/doc/zoruteka/                 changelog.gz and copyright
#   share/lintian/overrides/zoruteka    why the maintainers' contact has no address
#
# The content folders install their own outputs into ZORUTEKA_INSTALL_DATA_DIR.
include(GNUInstallDirs)

# The version is the latest entry of the package's changelog, so the two never differ.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog ZORUTEKA_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZORUTEKA_CHANGELOG_TOP MATCHES "^zoruteka \\(([0-9][^)]*)\\)")
  message(FATAL_ERROR "packaging/changelog: the first line is not \"zoruteka (VERSION) ...\"")
endif()
set(ZORUTEKA_VERSION ${CMAKE_MATCH_1})
set(ZORUTEKA_RELEASE_DATE 2025-01-01)
set(ZORUTEKA_APP_ID org.zoruteka.Zoruteka)
# Debian puts games' commands in /usr/games; another layout may choose bin.
set(ZORUTEKA_LAUNCHER_DIR games CACHE STRING "Folder under the prefix for the zoruteka command")
set(ZORUTEKA_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/zoruteka)
set(ZORUTEKA_EXE_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zoruteka)
set(ZORUTEKA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zoruteka)
set(ZORUTEKA_INSTALL_DATA_DIR "${ZORUTEKA_SHARE_DIR}/プログラム")
# Plain data files: the game only reads them (the launcher links to them from each
# player's folder), and only root, who owns them, could write them anyway.
set(ZORUTEKA_DATA_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# A starter user stage copied into a new player's folder, when the build makes one.
set(ZORUTEKA_STARTER_USER_STAGE ${CMAKE_BINARY_DIR}/content/su01.pack
    CACHE FILEPATH "First user stage given to each new player (installed when it exists)")

macro(zoruteka_install_rules)
  install(TARGETS zoruteka RUNTIME DESTINATION ${ZORUTEKA_EXE_DIR})
  # A stripped install (cmake --install --strip, and the package) also drops the
  # compiler's comment and note sections, as Debian's own packages do.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZORUTEKA_EXE_DIR}/zoruteka\")
    endif()")
  # Tested at install time: the build makes it, or does not.
  install(CODE "
    if(EXISTS \"${ZORUTEKA_STARTER_USER_STAGE}\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${ZORUTEKA_SHARE_DIR}/starter\"
           TYPE FILE PERMISSIONS ${ZORUTEKA_DATA_PERMISSIONS}
           RENAME su01.pack FILES \"${ZORUTEKA_STARTER_USER_STAGE}\")
    endif()")

  # The launcher finds the game relative to itself, so any prefix works.
  file(RELATIVE_PATH ZORUTEKA_BIN_TO_PREFIX "/p/${ZORUTEKA_LAUNCHER_DIR}" "/p")
  set(ZORUTEKA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/zoruteka.sh.in ${ZORUTEKA_PACKAGING_OUT}/zoruteka @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/zoruteka.desktop.in
                 ${ZORUTEKA_PACKAGING_OUT}/${ZORUTEKA_APP_ID}.desktop @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/zoruteka.metainfo.xml.in
                 ${ZORUTEKA_PACKAGING_OUT}/${ZORUTEKA_APP_ID}.metainfo.xml @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/zoruteka.6.in ${ZORUTEKA_PACKAGING_OUT}/zoruteka.6 @ONLY)
  install(PROGRAMS ${ZORUTEKA_PACKAGING_OUT}/zoruteka DESTINATION ${ZORUTEKA_LAUNCHER_DIR})
  install(FILES ${ZORUTEKA_PACKAGING_OUT}/${ZORUTEKA_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${ZORUTEKA_PACKAGING_OUT}/${ZORUTEKA_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The manual page and the changelog go compressed, without a name or a time in
  # the gzip header, so that the same sources make the same package.
  set(ZORUTEKA_MANUAL ${ZORUTEKA_PACKAGING_OUT}/zoruteka.6.gz)
  set(ZORUTEKA_CHANGELOG ${ZORUTEKA_PACKAGING_OUT}/changelog.gz)
  add_custom_command(OUTPUT ${ZORUTEKA_MANUAL}
    COMMAND sh -c "gzip -9nc zoruteka.6 > zoruteka.6.gz"
    DEPENDS ${ZORUTEKA_PACKAGING_OUT}/zoruteka.6
    WORKING_DIRECTORY ${ZORUTEKA_PACKAGING_OUT} VERBATIM)
  add_custom_command(OUTPUT ${ZORUTEKA_CHANGELOG}
    COMMAND sh -c "gzip -9nc \"$0\" > changelog.gz" ${CMAKE_SOURCE_DIR}/packaging/changelog
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    WORKING_DIRECTORY ${ZORUTEKA_PACKAGING_OUT} VERBATIM)
  add_custom_target(package_documents ALL DEPENDS ${ZORUTEKA_MANUAL} ${ZORUTEKA_CHANGELOG})
  install(FILES ${ZORUTEKA_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${ZORUTEKA_CHANGELOG} ${CMAKE_SOURCE_DIR}/packaging/copyright
          DESTINATION ${ZORUTEKA_DOC_DIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zoruteka)
endmacro()

# The package: what the executable links is found by dpkg-shlibdeps; the sound
# libraries the game opens while it runs (dlopen, so dpkg-shlibdeps cannot see them,
# at the versions that have every function it takes), the font the text is drawn in
# and the soundfont the music plays through are named here.
macro(zoruteka_package)
  set(CPACK_PACKAGE_NAME zoruteka)
  set(CPACK_PACKAGE_VERSION ${ZORUTEKA_VERSION})
  set(CPACK_PACKAGE_VENDOR "ゾルテカ maintainers")
  # No address to give: the project's own name stands alone.
  set(CPACK_PACKAGE_CONTACT "ゾルテカ maintainers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block-shooting game with fifty stages and a stage editor")
  # Lines as they go into the package's control file (at most 80 columns).
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ゾルテカ (Zoruteka) is a single-player block-shooting game: steer the\n"
    "paddle with the mouse, the arrow keys or a gamepad and shoot balls through\n"
    "fifty stages of blocks. Most blocks break; others are hard, steer, warp,\n"
    "split or swallow balls, or change the paddle and the ball speed.\n"
    "\n"
    "A stage editor lets you paint a stage of your own and test-play it.")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-mixer-2.0-0 (>= 2.6.0), libfluidsynth3 (>= 2.0.5), libasound2 (>= 1.0.16), "
    "fonts-ipafont-gothic, timgm6mb-soundfont")
  # The data folder's name is Japanese: the package is written in a UTF-8 locale
  # whatever locale cpack was started in (with none, the archive cannot name it).
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/package_locale.cmake)
  include(CPack)
endmacro()
