# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DARTGEN=... -DXGETTEXT=... -DMSGCAT=...
#       -DMSGFMT=... -DMSGCMP=... -DMSGATTRIB=... "-DLANGS=en;..." -P check_translations.cmake
# The test suite's check of the catalogues: the template made afresh from the code
# and the pictures, and every po/<lang>.po translating each of its texts, with no
# entry left fuzzy or empty, and passing msgfmt --check.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT=${WORK_DIR}/zoruteka.pot
                        -DARTGEN=${ARTGEN} -DXGETTEXT=${XGETTEXT} -DMSGCAT=${MSGCAT}
                        -DWORK_DIR=${WORK_DIR} -P ${SOURCE_DIR}/cmake/make_pot.cmake
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not make the template")
endif()
set(failed FALSE)
foreach(lang ${LANGS})
  set(po ${SOURCE_DIR}/po/${lang}.po)
  execute_process(COMMAND ${MSGFMT} --check --statistics -o /dev/null ${po}
                  RESULT_VARIABLE result ERROR_VARIABLE statistics)
  message(STATUS "${lang}: ${statistics}")
  if(NOT result EQUAL 0)
    message(SEND_ERROR "${lang}.po does not pass msgfmt --check")
    set(failed TRUE)
  endif()
  # Every text of the code and the pictures, translated (fuzzy and empty ones do not count).
  execute_process(COMMAND ${MSGCMP} ${po} ${WORK_DIR}/zoruteka.pot
                  RESULT_VARIABLE result ERROR_VARIABLE missing)
  if(NOT result EQUAL 0)
    message(SEND_ERROR "${lang}.po lacks translations:\n${missing}")
    set(failed TRUE)
  endif()
  foreach(kind --untranslated --only-fuzzy)
    execute_process(COMMAND ${MSGATTRIB} ${kind} --no-wrap ${po}
                    OUTPUT_VARIABLE left RESULT_VARIABLE result)
    # The catalogue's header is the one entry allowed an empty id.
    string(REGEX REPLACE "msgid \"\"\nmsgstr \"\"\n(\"[^\n]*\"\n)*" "" left "${left}")
    string(FIND "${left}" "msgid" found)
    if(NOT result EQUAL 0 OR NOT found EQUAL -1)
      message(SEND_ERROR "${lang}.po has entries left ${kind}:\n${left}")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "the catalogues are not complete")
endif()
