# Install-time steps of the uninstall records (see uninstall.cmake), run
# inside cmake_install.cmake:
#   MORVA_RECORD=directories  adds every destination directory, and every
#                             missing parent of one, that does not exist yet
#                             and that this install is about to create; the
#                             record keeps what earlier installs noted.
#   MORVA_RECORD=files        writes the files this install laid down.
# A CPack run installs into its staging folder: that is no install to undo.
if("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
  return()
endif()

if(MORVA_RECORD STREQUAL "directories")
  set(created "")
  if(EXISTS "${MORVA_UNINSTALL_DIRECTORIES}")
    file(STRINGS "${MORVA_UNINSTALL_DIRECTORIES}" created)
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
  file(WRITE "${MORVA_UNINSTALL_DIRECTORIES}" "${lines}\n")
elseif(MORVA_RECORD STREQUAL "files")
  # The manifest CMake keeps so far names every file installed, without DESTDIR.
  set(installed "")
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND installed "$ENV{DESTDIR}${file}")
  endforeach()
  string(REPLACE ";" "\n" lines "${installed}")
  file(WRITE "${MORVA_UNINSTALL_FILES}" "${lines}\n")
endif()
