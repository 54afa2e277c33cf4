# What the Windows build installs, and so what cpack -G ZIP packs into
# homeloan-<version>-win64.zip: one folder with the program, what a user
# reads, and the examples.  Windows has no man, so the manual page goes in
# rendered as HTML, which any browser shows.
find_program(HOMELOAN_MANDOC mandoc REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/homeloan.html
  COMMAND ${HOMELOAN_MANDOC} -T html ${PROJECT_SOURCE_DIR}/doc/homeloan.1 > ${PROJECT_BINARY_DIR}/homeloan.html
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/homeloan.1
  COMMENT "Rendering homeloan.1 as HTML")
add_custom_target(homeloan_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/homeloan.html)
add_dependencies(homeloan homeloan_docs)

install(TARGETS homeloan RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/homeloan.html README.md DESTINATION .)
# Windows opens a file by its extension.
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
install(DIRECTORY examples/ DESTINATION examples)
# README links to these, so they travel with it.
install(DIRECTORY doc/ DESTINATION doc FILES_MATCHING PATTERN "*.md")
