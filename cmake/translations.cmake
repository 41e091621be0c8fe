# The game's words in other languages: gettext catalogues made from po/<lang>.po.
#
# Japanese is the game's own language and its texts are the message ids, so the
# Japanese game needs no catalogue. po/LINGUAS lists the other languages; each is
# checked and compiled (msgfmt --check) into
#   build/locale/<lang>/LC_MESSAGES/zoruteka.mo       (for tools and tests)
#   build/game/locale/<lang>/LC_MESSAGES/zoruteka.mo  (beside the game, for ./play.sh)
# and installed under share/locale/<lang>/LC_MESSAGES/. The content build draws the
# pictures of each language from the same catalogue (data/pictures).
#
#   cmake --build build --target update_po   remakes po/zoruteka.pot from the code
#                                            and the pictures, and merges it into
#                                            every po/<lang>.po
include(GNUInstallDirs)

find_program(MSGFMT msgfmt REQUIRED)
find_program(XGETTEXT xgettext)
find_program(MSGMERGE msgmerge)
find_program(MSGCAT msgcat)
find_program(MSGCMP msgcmp)
find_program(MSGATTRIB msgattrib)

set(ZORUTEKA_PO_DIR ${CMAKE_SOURCE_DIR}/po)
file(STRINGS ${ZORUTEKA_PO_DIR}/LINGUAS ZORUTEKA_LINGUAS REGEX "^[^#]")
string(REGEX REPLACE "[ \t]+" ";" ZORUTEKA_LINGUAS "${ZORUTEKA_LINGUAS}")
list(REMOVE_ITEM ZORUTEKA_LINGUAS "")
list(JOIN ZORUTEKA_LINGUAS " " ZORUTEKA_LINGUAS_LINE)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${ZORUTEKA_PO_DIR}/LINGUAS)

# The game knows its languages and where an installed copy finds their catalogues.
target_compile_definitions(zoruteka_platform PRIVATE
  ZORUTEKA_LANGUAGES="${ZORUTEKA_LINGUAS_LINE}"
  ZORUTEKA_INSTALLED_LOCALE_DIR="${CMAKE_INSTALL_FULL_LOCALEDIR}")

set(ZORUTEKA_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
set(ZORUTEKA_CATALOGUES)
foreach(lang ${ZORUTEKA_LINGUAS})
  set(mo ${ZORUTEKA_LOCALE_DIR}/${lang}/LC_MESSAGES/zoruteka.mo)
  set(game_mo ${GAME_DIR}/locale/${lang}/LC_MESSAGES/zoruteka.mo)
  add_custom_command(OUTPUT ${mo} ${game_mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZORUTEKA_LOCALE_DIR}/${lang}/LC_MESSAGES
    COMMAND ${MSGFMT} --check -o ${mo} ${ZORUTEKA_PO_DIR}/${lang}.po
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_DIR}/locale/${lang}/LC_MESSAGES
    COMMAND ${CMAKE_COMMAND} -E copy ${mo} ${game_mo}
    DEPENDS ${ZORUTEKA_PO_DIR}/${lang}.po
    COMMENT "Checking and compiling the ${lang} catalogue"
    VERBATIM)
  list(APPEND ZORUTEKA_CATALOGUES ${mo} ${game_mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()
add_custom_target(translations ALL DEPENDS ${ZORUTEKA_CATALOGUES})
add_dependencies(zoruteka translations)

# The template: every text of the code (tr() and N_()) and every Japanese text of
# the pictures. The script is shared with the check in the test suite.
set(ZORUTEKA_POT_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/make_pot.cmake)
if(XGETTEXT AND MSGCAT AND MSGMERGE AND NOT CMAKE_CROSSCOMPILING)
  add_custom_target(update_po
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${ZORUTEKA_PO_DIR}/zoruteka.pot
            -DARTGEN=$<TARGET_FILE:artgen> -DXGETTEXT=${XGETTEXT} -DMSGCAT=${MSGCAT}
            -DWORK_DIR=${CMAKE_BINARY_DIR}/po -P ${ZORUTEKA_POT_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -DPO_DIR=${ZORUTEKA_PO_DIR} -DMSGMERGE=${MSGMERGE}
            "-DLANGS=${ZORUTEKA_LINGUAS}" -P ${CMAKE_SOURCE_DIR}/cmake/merge_po.cmake
    DEPENDS artgen
    COMMENT "Remaking po/zoruteka.pot and merging it into the catalogues"
    VERBATIM)
endif()

# The checks below run artgen, which only a build of the game's content makes (the
# sanitizer builds build the test program alone); the normal build runs them.
# The check in the test suite: every text translated, in every catalogue.
if(ZORUTEKA_TESTS AND ZORUTEKA_CONTENT AND XGETTEXT AND MSGCAT AND MSGCMP AND MSGATTRIB)
  add_test(NAME translations_complete
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}/po-check
            -DARTGEN=$<TARGET_FILE:artgen> -DXGETTEXT=${XGETTEXT} -DMSGCAT=${MSGCAT}
            -DMSGFMT=${MSGFMT} -DMSGCMP=${MSGCMP} -DMSGATTRIB=${MSGATTRIB}
            "-DLANGS=${ZORUTEKA_LINGUAS}" -P ${CMAKE_SOURCE_DIR}/cmake/check_translations.cmake)
endif()

# Every picture of protect.pack has its twin in each language's archive (a build
# with the game's content only).
if(ZORUTEKA_TESTS AND ZORUTEKA_CONTENT)
  foreach(lang ${ZORUTEKA_LINGUAS})
    add_test(NAME translated_pictures_complete_${lang}
      COMMAND ${CMAKE_COMMAND} -DZPACK=$<TARGET_FILE:zpack> "-DJAPANESE=${GAME_DATA_DIR}/protect.pack"
              "-DTRANSLATED=${GAME_DATA_DIR}/protect_${lang}.pack"
              -P ${CMAKE_SOURCE_DIR}/cmake/check_picture_twins.cmake)
  endforeach()
endif()

# artgen's translated pictures: drawn, or stopped with the text that is wrong.
if(ZORUTEKA_TESTS AND ZORUTEKA_CONTENT)
  add_test(NAME artgen_translates_pictures
    COMMAND ${CMAKE_COMMAND} -DARTGEN=$<TARGET_FILE:artgen> -DWORK_DIR=${CMAKE_BINARY_DIR}/artgen-check
            -P ${CMAKE_SOURCE_DIR}/cmake/check_artgen_translation.cmake)
endif()
