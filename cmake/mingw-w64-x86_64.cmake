# Cross-building morva.scr for 64-bit Windows with Debian's mingw-w64:
#
#   cmake -S . -B build-mingw/saver \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DMORVA_MINGW_PREFIX=build-mingw/prefix
#
# The compilers are named with their thread flavour: Debian's default
# x86_64-w64-mingw32-g++ is the win32 flavour, whose libstdc++ has no
# std::thread or std::mutex, which the surface worker and the prefetch need.
# MORVA_MINGW_PREFIX is where tools/windows/build-deps.sh put SDL, SDL_image,
# libpng and zlib. Programs the build makes run under Wine, as do the tests
# that ctest starts.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MORVA_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MORVA_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVA_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVA_MINGW_HOST}-windres)

# The prefix reaches try_compile projects too, which see only the variables
# named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVA_MINGW_PREFIX)
if(NOT MORVA_MINGW_PREFIX)
  set(MORVA_MINGW_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-mingw/prefix")
endif()
get_filename_component(MORVA_MINGW_PREFIX "${MORVA_MINGW_PREFIX}" ABSOLUTE)

# Headers and libraries from the mingw sysroot and the prefix only, never the
# build machine's; programs (Wine, the scene generator's host build) from
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MORVA_MINGW_HOST} "${MORVA_MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# FindSDL and FindSDL_image look under SDLDIR first.
set(ENV{SDLDIR} "${MORVA_MINGW_PREFIX}")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# Every program carries its C++ runtime, libgcc and winpthread inside, so it
# needs no DLL beside it: Windows' own DLLs are all it imports.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
