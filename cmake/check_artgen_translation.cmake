# cmake -DARTGEN=... -DWORK_DIR=... -P check_artgen_translation.cmake
# artgen --po on small pictures: a translated picture is drawn, and a Japanese text
# with no translation (or only a fuzzy one), or a translation that leaves its box,
# stops it with a message that names the text.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(header "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n")
file(WRITE ${WORK_DIR}/en.po "${header}msgid \"設定\"\nmsgstr \"Settings\"\n\n#, fuzzy\nmsgid \"戻る\"\nmsgstr \"Back\"\n\nmsgid \"長い\"\nmsgstr \"A very long translation indeed\"\n\nmsgid \"箱\"\nmsgstr \"\"\n\"Boxed \"\n\"words\"\n")

# NAME, the script's drawing lines, then PASS or the words the failure must hold.
function(expect name body outcome)
  file(WRITE ${WORK_DIR}/${name}.pic "canvas 120 40\nfont \"DejaVu Sans\" bold\n${body}\n")
  execute_process(COMMAND ${ARTGEN} ${WORK_DIR}/${name}.pic ${WORK_DIR}/${name}.png --po ${WORK_DIR}/en.po
                  RESULT_VARIABLE result ERROR_VARIABLE said)
  if(outcome STREQUAL "PASS")
    if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/${name}.png)
      message(SEND_ERROR "${name}: expected a picture, got: ${said}")
    endif()
  elseif(result EQUAL 0)
    message(SEND_ERROR "${name}: expected a failure naming \"${outcome}\"")
  else()
    string(FIND "${said}" "${outcome}" found)
    if(found EQUAL -1)
      message(SEND_ERROR "${name}: the failure does not say \"${outcome}\": ${said}")
    endif()
  endif()
endfunction()

expect(translated "ctext 60 10 12 #ffffff \"設定\"\ntext 2 25 9 #ffffff \"LATIN WORDS STAY\"" PASS)
expect(continued_lines "btext 0 0 120 40 12 #ffffff \"箱\"" PASS)
expect(untranslated "text 2 10 12 #ffffff \"未訳\"" "no translation of \"未訳\"")
expect(fuzzy "text 2 10 12 #ffffff \"戻る\"" "no translation of \"戻る\"")
expect(leaves_the_picture "text 2 10 14 #ffffff \"長い\"" "leaves its box")
# A box shrinks a long word until it fits; fit does the same for a free text.
expect(box_shrinks "btext 0 0 120 20 14 #ffffff \"長い\"" PASS)
expect(fit_shrinks "fit 116\ntext 2 10 14 #ffffff \"長い\"\nfit 0" PASS)
# Pieces are boxes too: the word may not run into the next piece.
expect(leaves_its_piece "pieces 60 40 2\npiece 0\ntext 2 10 15 #ffffff \"設定\"" "leaves its box")

# Without --po the Japanese picture is drawn as written, however long its words.
execute_process(COMMAND ${ARTGEN} ${WORK_DIR}/untranslated.pic ${WORK_DIR}/japanese.png
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(SEND_ERROR "the Japanese picture was not drawn")
endif()
