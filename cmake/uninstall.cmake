# The uninstall target: removes every file the last install laid down (that
# was not there before and still holds what was installed) and then the
# directories that installs created and that are empty again, the
# scene folder among them.
#
# Two install steps keep the records it works from, in the build tree. The
# first, before anything is copied, notes every destination directory that
# does not exist yet (and any missing parent): a directory that was there
# before, such as /usr/local/bin, is never taken away; it also notes what
# the destination directories hold already. The last (see
# morva_install_record_files, called at the end of the top-level
# CMakeLists.txt) notes every file installed with its SHA-256, or as
# replaced when it was there before (see install_record.cmake). CMake's own
# install_manifest.txt is not used: cpack overwrites it with the package's
# paths, while these records ignore a CPack staging install.

# Every directory the install rules write into, relative to the prefix.
set(morva_install_destinations
    "${CMAKE_INSTALL_BINDIR}" "${MORVA_INSTALL_MODULE_DIR}"
    "${MORVA_INSTALL_WINDOWS_DIR}/###morva!_data###" "${MORVA_INSTALL_CONFIG_DIR}"
    "${MORVA_INSTALL_DESKTOP_DIR}" "${MORVA_INSTALL_MAN_DIR}")
set(morva_cmake_dir "${CMAKE_CURRENT_LIST_DIR}")
set(morva_uninstall_files "${CMAKE_BINARY_DIR}/uninstall_files.txt")
set(morva_uninstall_directories "${CMAKE_BINARY_DIR}/uninstall_directories.txt")

# Install-time code runs in the order it is declared, subdirectories
# included, so this comes before anything is copied.
install(CODE "
set(MORVA_DESTINATIONS [==[${morva_install_destinations}]==])
set(MORVA_UNINSTALL_FILES [==[${morva_uninstall_files}]==])
set(MORVA_UNINSTALL_DIRECTORIES [==[${morva_uninstall_directories}]==])
set(MORVA_RECORD directories)
")
install(SCRIPT "${morva_cmake_dir}/install_record.cmake")

function(morva_install_record_files)
  install(CODE "set(MORVA_RECORD files)")
  install(SCRIPT "${morva_cmake_dir}/install_record.cmake")
endfunction()

add_custom_target(uninstall
  COMMAND "${CMAKE_COMMAND}" "-DUNINSTALL_FILES=${morva_uninstall_files}"
          "-DUNINSTALL_DIRECTORIES=${morva_uninstall_directories}"
          -P "${morva_cmake_dir}/remove_installed.cmake"
  VERBATIM)
