# cpack runs this after staging the installed files and before building the
# package from them.  It adds what only the Debian package carries: the
# lintian overrides, and the Debian changelog, whose newest entry names the
# version being packaged and is signed by the packager.  Only cpack knows
# that version, since cpack -D CPACK_DEBIAN_PACKAGE_RELEASE=... may set the
# release.

cmake_policy(VERSION 3.25)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# Debian ships no program with the C library linked in (Policy 10.1), and
# such a program would also leave Depends empty.
if(NOT CPACK_HOMELOAN_LINK STREQUAL "dynamic")
  message(FATAL_ERROR "this build folder links homeloan ${CPACK_HOMELOAN_LINK}; a Debian "
                      "package needs -DHOMELOAN_LINK=dynamic")
endif()

# The same version CPack writes into the control file.
if(NOT CPACK_DEBIAN_PACKAGE_RELEASE)
  # CPack takes an empty release, or 0, for none and builds a native package.
  message(FATAL_ERROR "CPACK_DEBIAN_PACKAGE_RELEASE is \"${CPACK_DEBIAN_PACKAGE_RELEASE}\", "
                      "which makes a native package; a local build takes 0~local1")
endif()
if(CPACK_DEBIAN_PACKAGE_VERSION)
  set(DEBIAN_VERSION "${CPACK_DEBIAN_PACKAGE_VERSION}")
else()
  set(DEBIAN_VERSION "${CPACK_PACKAGE_VERSION}")
endif()
set(DEBIAN_VERSION "${DEBIAN_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
if(CPACK_DEBIAN_PACKAGE_EPOCH)
  set(DEBIAN_VERSION "${CPACK_DEBIAN_PACKAGE_EPOCH}:${DEBIAN_VERSION}")
endif()
set(MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")

set(source "${CPACK_HOMELOAN_SOURCE_DIR}/packaging/debian/changelog.in")
file(STRINGS "${source}" top LIMIT_COUNT 1)
if(NOT top MATCHES "^homeloan \\(@DEBIAN_VERSION@\\) ")
  message(FATAL_ERROR "${source}: the newest entry must be for version @DEBIAN_VERSION@")
endif()
set(changelog "${CPACK_TOPLEVEL_DIRECTORY}/changelog.Debian")
configure_file("${source}" "${changelog}" @ONLY)

set(docdir "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_HOMELOAN_DOCDIR}")
execute_process(COMMAND "${CPACK_HOMELOAN_GZIP}" -9n -c "${changelog}"
                OUTPUT_FILE "${docdir}/changelog.Debian.gz"
                COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${docdir}/changelog.Debian.gz" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Tags that are wrong about this package, each with its reason.
set(overrides "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_HOMELOAN_SOURCE_DIR}/packaging/debian/lintian-overrides" "${overrides}/homeloan")
file(CHMOD "${overrides}/homeloan" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
