# The Debian package: `cpack -G DEB` in the build tree makes
# morva_<version>_<arch>.deb, installing into /usr with the same layout as
# `cmake --install` (the module in /usr/libexec/xscreensaver, its settings
# entry in /usr/share/xscreensaver/config, the man pages in /usr/share/man,
# compressed as Debian has them), with the README, the copyright file, the
# changelog and the lintian overrides of docs/debian. CPack does all Debian asks of a
# binary package, so there is no debian/ folder: cmake/debian_package_files.cmake
# strips the binaries and adds the documentation before the package is made.
# dpkg-shlibdeps (from dpkg-dev) works out the library dependencies.
# The changelog's latest entry is the version being packaged.
function(morva_check_changelog_version changelog)
  file(STRINGS "${changelog}" top LIMIT_COUNT 1)
  if(NOT top MATCHES "^morva \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "${changelog} starts with \"${top}\", not an entry for ${PROJECT_VERSION}")
  endif()
endfunction()

set(MORVA_PACKAGE_MAINTAINER "morva! developers <morva-devel@morva.invalid>"
    CACHE STRING "Maintainer line of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morva)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "morva! developers")
set(CPACK_PACKAGE_CONTACT "${MORVA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "metaball screen saver with caustic light and glowing trails")
set(CPACK_PACKAGE_DESCRIPTION "\
Twelve metaballs drift on random Lissajous paths. Their merged surface is
polygonised every frame by marching cubes over an adaptive octree and drawn
with an animated caustics material. Nothing is cleared, so moving surfaces
leave glowing trails. Runs on its own (morva s) or as an xscreensaver module.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripping is left to the pre-build script (the scripts run from CMake 3.19
# on): CPack's own would miss the module, which install(PROGRAMS) copies.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/debian_package_files.cmake")
set(CPACK_MORVA_STRIP "${CMAKE_STRIP}")
set(CPACK_MORVA_CHANGELOG "${CMAKE_SOURCE_DIR}/docs/debian/changelog")
set(CPACK_MORVA_LINTIAN_OVERRIDES "${CMAKE_SOURCE_DIR}/docs/debian/lintian-overrides")
set(CPACK_MORVA_README "${CMAKE_SOURCE_DIR}/docs/debian/README")
# The removal notes: what each user runs before the package goes.
set(CPACK_MORVA_README_DEBIAN "${CMAKE_SOURCE_DIR}/docs/debian/README.Debian")
# The copyright file gives every vendored file a paragraph of its own;
# tests/install checks that each file under third_party/ has one.
set(CPACK_MORVA_COPYRIGHT "${CMAKE_SOURCE_DIR}/docs/debian/copyright")
morva_check_changelog_version("${CPACK_MORVA_CHANGELOG}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORVA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The preview renderer draws on a private Xvfb where there is no display.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xvfb)
# Without the daemon the module has no host; the saver runs on its own.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
include(CPack)
