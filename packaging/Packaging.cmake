# What an install holds beyond the programs (man pages, completion, licence, changelog), and the
# Debian package CPack builds from it: cmake --build build --target package

find_program(BRACKENFOLD_GZIP gzip REQUIRED)

# Man pages and the changelog go in gzip'd, without a time stamp, as Debian wants them.
set(BRACKENFOLD_GZ_DIR ${CMAKE_BINARY_DIR}/gz)
set(BRACKENFOLD_GZ_FILES)
function(brackenfold_gzip source name)
  set(out ${BRACKENFOLD_GZ_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRACKENFOLD_GZ_DIR}
    COMMAND sh -c "'${BRACKENFOLD_GZIP}' -9nc < '${source}' > '${out}'"
    DEPENDS ${source} VERBATIM)
  set(BRACKENFOLD_GZ_FILES ${BRACKENFOLD_GZ_FILES} ${out} PARENT_SCOPE)
endfunction()

brackenfold_gzip(${PROJECT_SOURCE_DIR}/cli/brackenfold-cli.1 brackenfold-cli.1)
brackenfold_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
if(TARGET brackenfold)
  brackenfold_gzip(${PROJECT_SOURCE_DIR}/app/brackenfold.1 brackenfold.1)
endif()
add_custom_target(brackenfold_gz ALL DEPENDS ${BRACKENFOLD_GZ_FILES})

install(FILES ${BRACKENFOLD_GZ_DIR}/brackenfold-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET brackenfold)
  install(FILES ${BRACKENFOLD_GZ_DIR}/brackenfold.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/cli/brackenfold-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME brackenfold-cli)
# The copyright file holds the licence in full, as LICENSE has it.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
  ${BRACKENFOLD_GZ_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brackenfold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Brackenfold developers")
set(CPACK_PACKAGE_CONTACT "Brackenfold developers <brackenfold@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GPS track converter for Mapple, Google Maps and Google Earth")
set(CPACK_PACKAGE_DESCRIPTION "Brackenfold converts the track logs of a Sony GPS-CS1K logger and the data
of the Mapple map program into Mapple import text, a Google Maps page with
its marker file, and a Google Earth KML file.

The package holds the Japanese window brackenfold (Qt 6) and the command
line brackenfold-cli, which does the same conversions for batch work.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brackenfold.example.org/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps names the libraries the programs link (the Qt 6 ones among them); the window
# also needs Qt's display plugins and a Japanese Gothic font, which nothing links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(BRACKENFOLD_DEB_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk")
if(TARGET brackenfold)
  set(BRACKENFOLD_DEB_DEPENDS "qt6-qpa-plugins, ${BRACKENFOLD_DEB_DEPENDS}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${BRACKENFOLD_DEB_DEPENDS}")
include(CPack)
