# Writes the installer's file list: every file of the scene folder, with the
# SHA-256 the uninstaller compares before it removes one, and morva.scr's.
# The scene folder's name never appears on a command line ('#' and '!' are
# not literal to make or the shell): WINDOWS_DIR is the folder that holds it.
#   cmake -DWINDOWS_DIR=<dir> -DSCR=<morva.scr> -DOUT=<morva_files.nsh> -P write_file_list.cmake
set(scene "${WINDOWS_DIR}/###morva!_data###")
if(NOT IS_DIRECTORY "${scene}")
  message(FATAL_ERROR "No scene folder in ${WINDOWS_DIR}: build the morva_scene target first")
endif()
file(GLOB names RELATIVE "${scene}" "${scene}/*")
list(SORT names)
file(SHA256 "${SCR}" saver_hash)
set(text "; Written by write_file_list.cmake at build time: the scene's files and their SHA-256.\n")
string(APPEND text "!define SAVER_SHA256 \"${saver_hash}\"\n")
string(APPEND text "!macro MorvaForEachSceneFile MACRO\n")
foreach(name IN LISTS names)
  if(IS_DIRECTORY "${scene}/${name}")
    message(FATAL_ERROR "The installer takes a flat scene folder; ${scene}/${name} is a folder")
  endif()
  # NSIS would read "$" as the start of a variable.
  if(name MATCHES "[$\"`']")
    message(FATAL_ERROR "The installer cannot carry the scene file name '${name}'")
  endif()
  file(SHA256 "${scene}/${name}" hash)
  string(APPEND text "  !insertmacro \${MACRO} \"${name}\" \"${hash}\"\n")
endforeach()
string(APPEND text "!macroend\n")
# Written only when it changes, so that the installer is not rebuilt for nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
