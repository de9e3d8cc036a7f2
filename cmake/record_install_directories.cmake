# Install-time step (see uninstall.cmake): adds to the record every
# destination directory, and every missing parent of one, that does not exist
# yet and that this install is therefore about to create. The record keeps
# what earlier installs noted, so installing twice forgets nothing.
#   MORVA_DESTINATIONS      the destinations, relative to the prefix or absolute
#   MORVA_DIRECTORY_RECORD  the record file
set(created "")
if(EXISTS "${MORVA_DIRECTORY_RECORD}")
  file(STRINGS "${MORVA_DIRECTORY_RECORD}" created)
endif()
foreach(destination IN LISTS MORVA_DESTINATIONS)
  if(IS_ABSOLUTE "${destination}")
    set(directory "$ENV{DESTDIR}${destination}")
  else()
    set(directory "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  while(NOT EXISTS "${directory}")
    list(APPEND created "${directory}")
    get_filename_component(directory "${directory}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
string(REPLACE ";" "\n" lines "${created}")
file(WRITE "${MORVA_DIRECTORY_RECORD}" "${lines}\n")
