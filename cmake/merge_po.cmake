# cmake -DPO_DIR=... -DMSGMERGE=... -DLANGS="en;..." -P merge_po.cmake
# Brings every po/<lang>.po up to po/zoruteka.pot: new texts arrive untranslated,
# changed ones fuzzy, for the translator to see to.
foreach(lang ${LANGS})
  execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none --no-fuzzy-matching
                          ${PO_DIR}/${lang}.po ${PO_DIR}/zoruteka.pot
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "msgmerge failed on ${lang}.po")
  endif()
endforeach()
