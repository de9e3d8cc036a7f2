# Runs the scene generator when the scene is missing or older than the
# generator. Called on every build by the morva_scene target, so deleting the
# scene folder (or any file of it) regenerates it; a '#' cannot appear in a
# custom command's OUTPUT, so the build tool alone cannot track the folder.
#   cmake -DGENERATOR=<morva-scenegen> -DWINDOWS_DIR=<dir> [-DEMULATOR=<wine>] -P generate_scene.cmake
# A cross build's generator runs under the emulator (Wine for Windows).
set(scene_dir "${WINDOWS_DIR}/###morva!_data###")
set(scene_file "${scene_dir}/caustics.kvd")

set(stale FALSE)
if(NOT EXISTS "${scene_file}" OR "${GENERATOR}" IS_NEWER_THAN "${scene_file}")
  set(stale TRUE)
else()
  # Every file the scene data file names, and what those name, must be there.
  file(STRINGS "${scene_file}" pool_files)
  foreach(pool IN LISTS pool_files)
    if(NOT EXISTS "${WINDOWS_DIR}/${pool}")
      set(stale TRUE)
    endif()
  endforeach()
  list(GET pool_files 0 texture_pool)
  if(NOT stale)
    file(STRINGS "${WINDOWS_DIR}/${texture_pool}" texture_lines)
    list(POP_FRONT texture_lines)
    foreach(line IN LISTS texture_lines)
      string(REGEX REPLACE "[, ].*" "" image "${line}")
      if(NOT EXISTS "${WINDOWS_DIR}/${image}")
        set(stale TRUE)
      endif()
    endforeach()
  endif()
endif()

if(stale)
  message(STATUS "Generating the caustics scene in ${scene_dir}")
  execute_process(COMMAND ${EMULATOR} "${GENERATOR}" "${WINDOWS_DIR}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE "${scene_file}")
    message(FATAL_ERROR "morva-scenegen failed: ${result}")
  endif()
endif()
