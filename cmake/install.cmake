# The installed game (cmake --install build --prefix PREFIX) and its Debian package
# made by cpack (cd build && cpack -G DEB, in any locale) for a quick local package.
# The Debian source package (debian/) installs the same files through these rules;
# its changelog and control file are the one source of the version, the maintainers
# and the package's description for both.
#
#   games/zoruteka                      the launcher: sets up the player's game folder, runs the game
#   libexec/zoruteka/zoruteka           the game
#   share/zoruteka/プログラム/           stage files and protect.pack, read by the game only
#   share/zoruteka/starter/su01.pack    a first user stage, when the build makes one
#   share/applications, share/metainfo, share/icons/hicolor/NxN/apps
#   share/man/man6/zoruteka.6.gz        the manual page
#   share/doc/zoruteka/                 changelog.gz and copyright (ZORUTEKA_INSTALL_DOCS;
#                                       a Debian build has debhelper install them)
#
# The content folders install their own outputs into ZORUTEKA_INSTALL_DATA_DIR.
include(GNUInstallDirs)

# The version and the release date are the latest entry of the Debian changelog, so
# the game, its manual page, its AppStream release and the package never differ.
set(ZORUTEKA_DEBIAN_CHANGELOG ${CMAKE_SOURCE_DIR}/debian/changelog)
set(ZORUTEKA_DEBIAN_CONTROL ${CMAKE_SOURCE_DIR}/debian/control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${ZORUTEKA_DEBIAN_CHANGELOG} ${ZORUTEKA_DEBIAN_CONTROL})
file(STRINGS ${ZORUTEKA_DEBIAN_CHANGELOG} ZORUTEKA_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZORUTEKA_CHANGELOG_TOP MATCHES "^zoruteka \\(([0-9][^)]*)\\)")
  message(FATAL_ERROR "debian/changelog: the first line is not \"zoruteka (VERSION) ...\"")
endif()
set(ZORUTEKA_VERSION ${CMAKE_MATCH_1})
file(STRINGS ${ZORUTEKA_DEBIAN_CHANGELOG} ZORUTEKA_CHANGELOG_TRAILER ENCODING UTF-8 REGEX "^ -- "
     LIMIT_COUNT 1)
if(NOT ZORUTEKA_CHANGELOG_TRAILER MATCHES ", ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: no date in the first entry's sign-off")
endif()
set(ZORUTEKA_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND ZORUTEKA_MONTHS ${CMAKE_MATCH_2} ZORUTEKA_MONTH)
math(EXPR ZORUTEKA_MONTH "${ZORUTEKA_MONTH} + 1" OUTPUT_FORMAT DECIMAL)
string(LENGTH "${ZORUTEKA_MONTH}" ZORUTEKA_MONTH_DIGITS)
if(ZORUTEKA_MONTH_DIGITS EQUAL 1)
  set(ZORUTEKA_MONTH 0${ZORUTEKA_MONTH})
endif()
set(ZORUTEKA_RELEASE_DATE ${CMAKE_MATCH_3}-${ZORUTEKA_MONTH}-${CMAKE_MATCH_1})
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
option(ZORUTEKA_INSTALL_DOCS "Install the changelog and the copyright into share/doc" ON)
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
    COMMAND sh -c "gzip -9nc \"$0\" > changelog.gz" ${ZORUTEKA_DEBIAN_CHANGELOG}
    DEPENDS ${ZORUTEKA_DEBIAN_CHANGELOG}
    WORKING_DIRECTORY ${ZORUTEKA_PACKAGING_OUT} VERBATIM)
  add_custom_target(package_documents ALL DEPENDS ${ZORUTEKA_MANUAL} ${ZORUTEKA_CHANGELOG})
  install(FILES ${ZORUTEKA_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  if(ZORUTEKA_INSTALL_DOCS)
    install(FILES ${ZORUTEKA_CHANGELOG} ${CMAKE_SOURCE_DIR}/debian/copyright
            DESTINATION ${ZORUTEKA_DOC_DIR})
  endif()
endmacro()

# The quick local package (cpack -G DEB): what the executable links is found by
# dpkg-shlibdeps; the maintainers, the description and the other dependencies (the
# sound libraries the game opens while it runs, the font, the soundfont) are those
# of the binary package in debian/control, so both packages promise the same.
function(zoruteka_control_field field out)
  # Read whole (file(STRINGS) would split the lines at their semicolons).
  file(READ ${ZORUTEKA_DEBIAN_CONTROL} control)
  string(REGEX MATCH "\n${field}:[^\n]*(\n [^\n]*)*" value "\n${control}")
  string(REGEX REPLACE "^\n${field}: *" "" value "${value}")
  string(REPLACE "\n " "\n" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

macro(zoruteka_package)
  set(CPACK_PACKAGE_NAME zoruteka)
  set(CPACK_PACKAGE_VERSION ${ZORUTEKA_VERSION})
  zoruteka_control_field(Maintainer CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_VENDOR "${CPACK_PACKAGE_CONTACT}")
  zoruteka_control_field(Description ZORUTEKA_DESCRIPTION)
  # The first line is the summary; " ." lines are the paragraph breaks.
  string(FIND "${ZORUTEKA_DESCRIPTION}" "\n" ZORUTEKA_SUMMARY_END)
  string(SUBSTRING "${ZORUTEKA_DESCRIPTION}" 0 ${ZORUTEKA_SUMMARY_END}
    CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  math(EXPR ZORUTEKA_SUMMARY_END "${ZORUTEKA_SUMMARY_END} + 1")
  string(SUBSTRING "${ZORUTEKA_DESCRIPTION}" ${ZORUTEKA_SUMMARY_END} -1 CPACK_PACKAGE_DESCRIPTION)
  string(REPLACE "\n.\n" "\n\n" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  # The named dependencies; dpkg-shlibdeps adds the linked libraries.
  zoruteka_control_field(Depends ZORUTEKA_DEPENDS)
  string(REGEX REPLACE "\\$\\{[^}]*\\},?" "" ZORUTEKA_DEPENDS "${ZORUTEKA_DEPENDS}")
  string(REGEX REPLACE "[ \n]*\n[ ]*" " " ZORUTEKA_DEPENDS "${ZORUTEKA_DEPENDS}")
  string(REGEX REPLACE "^ +|[ ,]+$" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${ZORUTEKA_DEPENDS}")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The data folder's name is Japanese: the package is written in a UTF-8 locale
  # whatever locale cpack was started in (with none, the archive cannot name it).
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/package_locale.cmake)
  include(CPack)
endmacro()
