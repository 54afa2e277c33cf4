# Cross-builds homeloan for 32-bit ARM Linux with hardware floating point
# (armhf) with Debian's cross compiler (g++-arm-linux-gnueabihf,
# libc6-dev-armhf-cross):
#
#   cmake -S . -B build-armhf --toolchain cmake/arm-linux-gnueabihf.cmake
#
# Programs run under qemu-user (qemu-arm), with the target's C and C++
# libraries from /usr/arm-linux-gnueabihf.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(homeloan_triplet arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${homeloan_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${homeloan_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${homeloan_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_PROJECT_homeloan_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/boost-headers.cmake)

find_program(HOMELOAN_QEMU_ARM qemu-arm)
if(HOMELOAN_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HOMELOAN_QEMU_ARM} -L /usr/${homeloan_triplet}
      CACHE STRING "How test programs run on this machine")
endif()
