# The uninstall target: removes every file the last install laid down (CMake
# lists them in install_manifest.txt) and then the directories that installs
# created and that are empty again, the scene folder among them.
#
# The manifest names files only. Which directories an install creates is
# known only while it runs, so the first install step notes every destination
# directory that does not exist yet (and any missing parent) in
# install_directories.txt; a directory that was there before, such as
# /usr/local/bin, is never taken away.

# Every directory the install rules write into, relative to the prefix.
set(morva_install_destinations
    "${CMAKE_INSTALL_BINDIR}" "${MORVA_INSTALL_MODULE_DIR}"
    "${MORVA_INSTALL_WINDOWS_DIR}/###morva!_data###" "${MORVA_INSTALL_CONFIG_DIR}"
    "${MORVA_INSTALL_MAN_DIR}")
set(morva_install_directory_record "${CMAKE_BINARY_DIR}/install_directories.txt")

# Install-time code runs in the order it is declared, subdirectories
# included, so this comes before anything is copied.
install(CODE "
set(MORVA_DESTINATIONS [==[${morva_install_destinations}]==])
set(MORVA_DIRECTORY_RECORD [==[${morva_install_directory_record}]==])
")
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/record_install_directories.cmake")

add_custom_target(uninstall
  COMMAND "${CMAKE_COMMAND}" "-DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt"
          "-DDIRECTORY_RECORD=${morva_install_directory_record}"
          -P "${CMAKE_CURRENT_LIST_DIR}/remove_installed.cmake"
  VERBATIM)
