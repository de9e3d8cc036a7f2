# The Debian package: `cpack -G DEB` in the build tree makes
# morva_<version>_<arch>.deb, installing into /usr with the same layout as
# `cmake --install` (the module in /usr/libexec/xscreensaver, its settings
# entry in /usr/share/xscreensaver/config, the man pages in /usr/share/man,
# compressed as Debian has them).
# dpkg-shlibdeps (from dpkg-dev) works out the library dependencies.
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
set(CPACK_STRIP_FILES ON)
# Compressed man pages in the package (the scripts run from CMake 3.19 on).
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/compress_man_pages.cmake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORVA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without the daemon the module has no host; the saver runs on its own.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
include(CPack)
