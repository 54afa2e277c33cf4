# Boost's headers for a compiler that does not search /usr/include: the
# cross compilers and MinGW-w64 have their own system headers, and
# /usr/include would put the build machine's C library before theirs.  An
# include folder in the build tree that holds nothing but a link to Boost
# gives them the header-only libraries the program uses, and no more.
#
# The toolchain files run this after project(), in the main project only
# (not in CMake's trial compiles).
set(homeloan_boost_dir ${PROJECT_BINARY_DIR}/boost-include)
if(NOT EXISTS ${homeloan_boost_dir}/boost)
  if(NOT IS_DIRECTORY /usr/include/boost)
    message(FATAL_ERROR "Boost's headers are missing: install libboost-dev")
  endif()
  file(MAKE_DIRECTORY ${homeloan_boost_dir})
  file(CREATE_LINK /usr/include/boost ${homeloan_boost_dir}/boost SYMBOLIC)
endif()
set(Boost_INCLUDE_DIR ${homeloan_boost_dir} CACHE PATH "Boost's headers, alone" FORCE)
# Debian's BoostConfig.cmake describes the build machine's libraries; the
# headers alone are found by FindBoost.
set(Boost_NO_BOOST_CMAKE ON)
