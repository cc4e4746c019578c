# The Debian package: `cpack -G DEB` in a build directory gives
# kavril_<version>_<arch>.deb, which installs what `cmake --install` does
# under /usr, with the shared libraries it needs declared by dpkg-shlibdeps,
# and the copyright file and changelog that every Debian package carries.
set(KAVRIL_PACKAGE_MAINTAINER "kavril developers <kavril-dev@users.noreply.github.com>"
    CACHE STRING "The Maintainer field of the Debian package")
if(KAVRIL_PACKAGE_MAINTAINER MATCHES "@localhost>$")  # an older build directory's placeholder
  set(KAVRIL_PACKAGE_MAINTAINER "kavril developers <kavril-dev@users.noreply.github.com>"
      CACHE STRING "The Maintainer field of the Debian package" FORCE)
endif()

# The package's version is the changelog's latest entry: they must agree.
file(STRINGS ${CMAKE_SOURCE_DIR}/docs/debian/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^kavril \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "docs/debian/changelog begins with \"${latest}\", not version ${PROJECT_VERSION}")
endif()
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/debian/changelog -DOUT=${changelog}
          -P ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/debian/changelog ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} ${CMAKE_SOURCE_DIR}/docs/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavril)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KAVRIL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pocket toolkit of text-console programs")
set(CPACK_PACKAGE_DESCRIPTION
  "kavril is a menu-driven multi-tool made for a calculator's 21 x 8 text\n\
screen and for a PC text screen: key codes, the character set, the clock,\n\
DOS commands, I/O ports, memory, number tools, a game and reference pages.\n\
explorer finds, views and runs files across a range of drives; strindex\n\
builds kavril's numbered text file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
