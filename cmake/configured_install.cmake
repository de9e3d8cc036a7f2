# morva_install_configured(<template> <destination> <name>): installs a file
# whose text names the install's own prefix. <template> (made at configure
# time with configure_file, everything else filled in) still holds
# @MORVA_PREFIX@; the install step fills that in with the prefix the install
# goes to (`cmake --install --prefix`, /usr in the Debian package) and
# writes the result straight to <destination>/<name> under the prefix, so
# that two installs from one build tree at once do not share a file. The
# file keeps the template's permissions and is noted in the install manifest
# as file(INSTALL) notes what it copies.
function(morva_install_configured template destination name)
  install(CODE "
set(MORVA_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
set(morva_installed \"\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\")
message(STATUS \"Installing: \$ENV{DESTDIR}\${morva_installed}\")
configure_file([==[${template}]==] \"\$ENV{DESTDIR}\${morva_installed}\" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${morva_installed}\")
")
endfunction()
