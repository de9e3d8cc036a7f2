# Install-time steps of the uninstall records (see uninstall.cmake), run
# inside cmake_install.cmake:
#   MORVA_RECORD=directories  runs before anything is copied. It adds every
#                             destination directory, and every missing parent
#                             of one, that does not exist yet and that this
#                             install is about to create (the record keeps
#                             what earlier installs noted), and notes what the
#                             destination directories hold already, and which
#                             of those files an earlier install laid down and
#                             still hold what it put there.
#   MORVA_RECORD=files        runs last. It writes the files record: each
#                             file this install laid down, with its SHA-256
#                             as installed, or marked "replaced" when a file
#                             that no install of ours made was there before
#                             (uninstall keeps those).
# The records are newline-separated text, never CMake lists (see
# record_lines.cmake). A CPack run installs into its staging folder: that is
# no install to undo.
# The records keep one path a line: a path holding a newline could not be
# noted, and uninstall could not take it away again. Refused here, before
# anything is copied (this step runs first), with the destinations
# themselves, which a configure setting may have given a newline too.
if(MORVA_RECORD STREQUAL "directories")
  foreach(path "$ENV{DESTDIR}" "${CMAKE_INSTALL_PREFIX}" ${MORVA_DESTINATIONS})
    if(path MATCHES "\n")
      string(REPLACE "\n" "\\n" shown "${path}")
      message(FATAL_ERROR "Cannot install into \"${shown}\": the path holds a newline, which the uninstall records (one path a line) cannot keep, so uninstall could not take the install away again. Nothing was installed.")
    endif()
  endforeach()
endif()
if("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/record_lines.cmake")

# morva_list_directory(<directory> <text variable>): the directory's entries,
# full paths one a line, read by find so that no glob pattern is built from a
# path that may hold '[', '*' or '?'.
function(morva_list_directory directory text)
  execute_process(COMMAND find "${directory}" -mindepth 1 -maxdepth 1
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "Could not read the directory ${directory}")
  endif()
  set(${text} "${listing}" PARENT_SCOPE)
endfunction()

# morva_ours_before(<files record text> <directories> <text variable>): the
# files of an earlier install's record, in one of the directories this
# install writes into, that are still as it laid them down. Files of another
# prefix are none of this install's business (and may be going away as it
# runs: a test's temporary prefix).
function(morva_ours_before record directories text)
  set(ours "")
  while(NOT record STREQUAL "")
    morva_pop_line(record entry)
    morva_split_entry("${entry}" hash file)
    if(file STREQUAL "" OR hash STREQUAL "replaced")
      continue()
    endif()
    get_filename_component(directory "${file}" DIRECTORY)
    morva_record_holds("${directories}" "${directory}" listed)
    if(NOT listed OR NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
      continue()
    endif()
    file(SHA256 "${file}" now)
    if(now STREQUAL hash)
      string(APPEND ours "${file}\n")
    endif()
  endwhile()
  set(${text} "${ours}" PARENT_SCOPE)
endfunction()

if(MORVA_RECORD STREQUAL "directories")
  morva_read_record("${MORVA_UNINSTALL_DIRECTORIES}" created)
  # Kept for the files step, which runs in this same CMake process.
  set(MORVA_FOUND_BEFORE "")
  set(MORVA_LISTED_DIRECTORIES "")
  foreach(destination IN LISTS MORVA_DESTINATIONS)
    if(IS_ABSOLUTE "${destination}")
      set(directory "$ENV{DESTDIR}${destination}")
    else()
      set(directory "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    string(APPEND MORVA_LISTED_DIRECTORIES "${directory}\n")
    if(IS_DIRECTORY "${directory}")
      morva_list_directory("${directory}" listing)
      string(APPEND MORVA_FOUND_BEFORE "${listing}")
    endif()
    while(NOT EXISTS "${directory}")
      morva_record_holds("${created}" "${directory}" noted)
      if(NOT noted)
        string(APPEND created "${directory}\n")
      endif()
      get_filename_component(directory "${directory}" DIRECTORY)
    endwhile()
  endforeach()
  file(WRITE "${MORVA_UNINSTALL_DIRECTORIES}" "${created}")
  morva_read_record("${MORVA_UNINSTALL_FILES}" earlier)
  morva_ours_before("${earlier}" "${MORVA_LISTED_DIRECTORIES}" MORVA_OURS_BEFORE)
elseif(MORVA_RECORD STREQUAL "files")
  # The manifest CMake keeps so far names every file installed, without
  # DESTDIR, joined by ';'. A ';' inside a path is no separator: every entry
  # starts with the prefix.
  string(REPLACE ";${CMAKE_INSTALL_PREFIX}/" "\n${CMAKE_INSTALL_PREFIX}/" manifest
         "${CMAKE_INSTALL_MANIFEST_FILES}")
  string(REGEX REPLACE "^;" "" manifest "${manifest}")
  set(record "")
  while(NOT manifest STREQUAL "")
    morva_pop_line(manifest installed)
    set(file "$ENV{DESTDIR}${installed}")
    if(installed STREQUAL "" OR (IS_DIRECTORY "${file}" AND NOT IS_SYMLINK "${file}"))
      continue()
    endif()
    get_filename_component(directory "${file}" DIRECTORY)
    morva_record_holds("${MORVA_LISTED_DIRECTORIES}" "${directory}" listed)
    morva_record_holds("${MORVA_FOUND_BEFORE}" "${file}" found)
    morva_record_holds("${MORVA_OURS_BEFORE}" "${file}" ours)
    if(NOT listed)
      message(WARNING "${file} lies outside the directories noted before the install: uninstall will keep it")
      string(APPEND record "replaced ${file}\n")
    elseif(found AND NOT ours)
      message(STATUS "Replaced ${file}, which was there before: uninstall will keep it")
      string(APPEND record "replaced ${file}\n")
    else()
      file(SHA256 "${file}" hash)
      string(APPEND record "${hash} ${file}\n")
    endif()
  endwhile()
  file(WRITE "${MORVA_UNINSTALL_FILES}" "${record}")
endif()
