# Cross-builds homeloan.exe for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
#
# Test programs run under Wine (wine64), in a Wine prefix of the build
# folder's own, so that a build starts from a clean Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(homeloan_mingw x86_64-w64-mingw32)
# The posix flavour of the compilers gives std::thread and friends, which
# GoogleTest uses; the program itself needs no threads.
set(CMAKE_C_COMPILER ${homeloan_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${homeloan_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${homeloan_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${homeloan_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_PROJECT_homeloan_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/boost-headers.cmake)

# libgcc, libstdc++ and winpthreads go into the program, so that
# homeloan.exe needs nothing but the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# WINEDEBUG=-all keeps Wine's own notes off standard error, where a test
# would see them.
find_program(HOMELOAN_WINE wine)
if(HOMELOAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine ${HOMELOAN_WINE}
      CACHE STRING "How test programs run on this machine")
endif()
