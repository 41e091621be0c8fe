# cmake -DSOURCE_DIR=... -DOUTPUT=FILE.pot -DARTGEN=... -DXGETTEXT=... -DMSGCAT=...
#       -DWORK_DIR=... -P make_pot.cmake
# The catalogue template: the texts of the code, marked with tr() and N_(), and the
# Japanese texts of every picture, as artgen --texts lists them.
# artgen keeps fontconfig's caches until it exits: a sanitizer build would take them for leaks.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB code RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/shell/*.cpp ${SOURCE_DIR}/shell/*.h ${SOURCE_DIR}/play/*.cpp
  ${SOURCE_DIR}/stage/*.cpp ${SOURCE_DIR}/platform/language/*.cpp)
list(SORT code)
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=tr --keyword=N_
          --add-comments=TRANSLATORS: --sort-by-file --package-name=zoruteka
          --msgid-bugs-address=maintainers@users.noreply.c-seed-59219bd0.example
          -o ${WORK_DIR}/code.pot ${code}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()

file(GLOB pictures RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/data/pictures/*.pic)
list(SORT pictures)
# One entry per text, naming every picture that holds it.
set(texts)
foreach(picture ${pictures})
  execute_process(COMMAND ${ARTGEN} ${picture} --texts
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE listed RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "artgen --texts failed on ${picture}")
  endif()
  string(REPLACE ";" "\\;" listed "${listed}")
  string(REPLACE "\n" ";" listed "${listed}")
  foreach(line ${listed})
    if(line STREQUAL "")
      continue()
    endif()
    string(FIND "${line}" "\t" tab)
    math(EXPR start "${tab} + 1")
    string(SUBSTRING "${line}" ${start} -1 text)
    string(MD5 key "${text}")
    if(NOT DEFINED text_${key})
      set(text_${key} "${text}")
      list(APPEND texts ${key})
    endif()
    list(APPEND where_${key} ${picture})
  endforeach()
endforeach()
set(pot "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n")
foreach(key ${texts})
  set(text "${text_${key}}")
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  list(REMOVE_DUPLICATES where_${key})
  list(JOIN where_${key} " " refs)
  string(APPEND pot "\n#. TRANSLATORS: drawn in a picture; keep it as short as the Japanese\n#: ${refs}\nmsgid \"${text}\"\nmsgstr \"\"\n")
endforeach()
file(WRITE ${WORK_DIR}/pictures.pot "${pot}")

execute_process(
  COMMAND ${MSGCAT} --use-first --sort-by-file -o ${OUTPUT} ${WORK_DIR}/code.pot ${WORK_DIR}/pictures.pot
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msgcat failed")
endif()
