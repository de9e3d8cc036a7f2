# Run by cpack after its staging install, before the package is made: what
# Debian asks of a binary package beyond the installed files, done the way
# debhelper does it.
#   - every ELF file stripped of its symbols and of the .comment and .note
#     sections (dh_strip's options; install(PROGRAMS) copies, such as the
#     module's, are not stripped by CPack itself);
#   - man pages and the changelog compressed with gzip -9n (no name or time
#     stamp in them);
#   - usr/share/doc/morva/README, copyright, changelog.gz, README.Debian
#     (what to run before removing the package) and the lintian overrides.
# The CPACK_MORVA_* variables come from cmake/packaging.cmake.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(prefix "")
foreach(path IN LISTS staged)
  if(path MATCHES "^(.*)/share/xscreensaver/config/morva\\.xml$")
    set(prefix "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(prefix STREQUAL "")
  message(FATAL_ERROR "the staging install in ${CPACK_TEMPORARY_INSTALL_DIRECTORY} has no settings entry")
endif()

function(run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed")
  endif()
endfunction()

foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    run_or_fail("strip ${path}" "${CPACK_MORVA_STRIP}" --remove-section=.comment --remove-section=.note "${path}")
  elseif(path MATCHES "/share/man/man[^/]*/[^/]*\\.[0-9]$")
    run_or_fail("gzip ${path}" gzip -9 -n -f "${path}")
  endif()
endforeach()

set(doc "${prefix}/share/doc/morva")
file(MAKE_DIRECTORY "${doc}" "${prefix}/share/lintian/overrides")
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
configure_file("${CPACK_MORVA_README}" "${doc}/README" COPYONLY)
configure_file("${CPACK_MORVA_COPYRIGHT}" "${doc}/copyright" COPYONLY)
configure_file("${CPACK_MORVA_CHANGELOG}" "${doc}/changelog" COPYONLY)
configure_file("${CPACK_MORVA_README_DEBIAN}" "${doc}/README.Debian" COPYONLY)
configure_file("${CPACK_MORVA_LINTIAN_OVERRIDES}" "${prefix}/share/lintian/overrides/morva" COPYONLY)
file(CHMOD "${doc}/README" "${doc}/copyright" "${doc}/changelog" "${doc}/README.Debian"
           "${prefix}/share/lintian/overrides/morva"
     PERMISSIONS ${readable})
run_or_fail("gzip the changelog" gzip -9 -n -f "${doc}/changelog")
