# Cross-builds homeloan for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu, libc6-dev-arm64-cross):
#
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
#
# Programs run under qemu-user (qemu-aarch64), with the target's C and C++
# libraries from /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(homeloan_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${homeloan_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${homeloan_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${homeloan_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_PROJECT_homeloan_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/boost-headers.cmake)

find_program(HOMELOAN_QEMU_AARCH64 qemu-aarch64)
if(HOMELOAN_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HOMELOAN_QEMU_AARCH64} -L /usr/${homeloan_triplet}
      CACHE STRING "How test programs run on this machine")
endif()
