# Puts the starter user stage into the game folder, unless something already
# stands under its name: a stage the player saved (or anything else there) is
# left exactly as it is.
#   cmake -DSOURCE=built/su01.pack -DTARGET=game/プログラム/su01.pack -P place_user_stage.cmake
if(NOT SOURCE OR NOT TARGET)
  message(FATAL_ERROR "place_user_stage.cmake needs -DSOURCE=... and -DTARGET=...")
endif()
if(EXISTS "${TARGET}" OR IS_SYMLINK "${TARGET}")
  return()
endif()
file(COPY_FILE "${SOURCE}" "${TARGET}")
message(STATUS "Starter user stage written to ${TARGET}")
