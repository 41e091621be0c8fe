# The game's files as the content build needs them, read from the one list of them,
# state/asset_files.inc (one entry a line: ASSET_KIND(field, "name.ext", ...)).
#   zoruteka_asset_names(<PICTURE|SHEET|MUSIC|SOUND> <out-var>)
# sets <out-var> to the file names of that kind without their extension, in list order.
set(ZORUTEKA_ASSET_LIST ${CMAKE_SOURCE_DIR}/state/asset_files.inc)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZORUTEKA_ASSET_LIST})

function(zoruteka_asset_names kind out)
  file(STRINGS ${ZORUTEKA_ASSET_LIST} lines REGEX "^ASSET_${kind}\\(")
  set(names)
  foreach(line ${lines})
    if(NOT line MATCHES "^ASSET_${kind}\\([a-z0-9_]+, \"([a-z0-9_]+)\\.[a-z]+\"")
      message(FATAL_ERROR "state/asset_files.inc: cannot read \"${line}\"")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
