# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and std::mutex need), running the built programs and tests under wine.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DZMU_QT_WINDOWS=QT_FOR_WINDOWS     (or -DZMU_BUILD_GUI=OFF without one)
# QT_FOR_WINDOWS is Qt 6 built for mingw-w64 (scripts/build-qt-windows.sh makes one); the
# environment variable ZMU_QT_WINDOWS names it as well.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZMU_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZMU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZMU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZMU_MINGW_TRIPLET}-windres)

# Libraries and headers only from the mingw sysroot (plus a prefix the user names in
# CMAKE_PREFIX_PATH); programs such as windres and pkg-config from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ZMU_MINGW_TRIPLET})
if(NOT ZMU_QT_WINDOWS AND DEFINED ENV{ZMU_QT_WINDOWS})
  set(ZMU_QT_WINDOWS "$ENV{ZMU_QT_WINDOWS}")
endif()
if(ZMU_QT_WINDOWS)
  set(ZMU_QT_WINDOWS "${ZMU_QT_WINDOWS}" CACHE PATH "Qt 6 built for mingw-w64")
  # With the search confined to the roots, Qt's prefix must be one of them. moc, uic and rcc are
  # the build machine's own, of the same Qt version.
  list(APPEND CMAKE_FIND_ROOT_PATH "${ZMU_QT_WINDOWS}")
  set(QT_HOST_PATH /usr CACHE PATH "Qt's host tools")
endif()
# The checks CMake compiles on its own see the same roots.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZMU_QT_WINDOWS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not hand out the Linux libraries' flags.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${ZMU_MINGW_TRIPLET}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The programs carry the GCC runtime inside them, so a bare .exe runs under wine and on Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# ctest and gtest_discover_tests run the .exe files through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
