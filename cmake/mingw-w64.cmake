# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads).
# The target libraries live under ZUNEDI_WINDOWS_PREFIX (set by
# scripts/windows): CMake looks for libraries and headers only there and in
# the toolchain's own folder, and runs the host's programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT ZUNEDI_WINDOWS_PREFIX AND DEFINED ENV{ZUNEDI_WINDOWS_PREFIX})
  set(ZUNEDI_WINDOWS_PREFIX $ENV{ZUNEDI_WINDOWS_PREFIX})
endif()
set(ZUNEDI_WINDOWS_PREFIX "${ZUNEDI_WINDOWS_PREFIX}" CACHE PATH "Where the Windows libraries are installed")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZUNEDI_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${ZUNEDI_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the target's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${ZUNEDI_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Test programs run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "")
