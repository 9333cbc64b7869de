# make install and make package: the two programs, the manual pages, and
# under share/doc/satchel the guide and a sample node's configuration file
# and protocol list, written by satchel-mkbbs so that they match what it
# writes into a sample node.
include(GNUInstallDirs)

set(SATCHEL_SAMPLE_DIR ${CMAKE_BINARY_DIR}/sample-node)
set(SATCHEL_SAMPLE_FILES ${SATCHEL_SAMPLE_DIR}/DOORS/SATCHEL/satchel.cfg
                         ${SATCHEL_SAMPLE_DIR}/DOORS/SATCHEL/PROTOCOL.LST)
add_custom_command(OUTPUT ${SATCHEL_SAMPLE_FILES}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SATCHEL_SAMPLE_DIR}
  COMMAND satchel-mkbbs ${SATCHEL_SAMPLE_DIR} > ${CMAKE_BINARY_DIR}/sample-node.txt
  DEPENDS satchel-mkbbs
  VERBATIM)
add_custom_target(satchel_sample_files ALL DEPENDS ${SATCHEL_SAMPLE_FILES})

install(TARGETS satchel satchel-mkbbs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/man/satchel.1 docs/man/satchel-mkbbs.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES docs/man/satchel.cfg.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
set(SATCHEL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/satchel)
install(FILES docs/SYSOP.md README.md DESTINATION ${SATCHEL_DOC_DIR})
install(FILES ${SATCHEL_SAMPLE_FILES} DESTINATION ${SATCHEL_DOC_DIR}/examples)

# A Debian package through CPack; the libraries it links come from
# dpkg-shlibdeps, the outside programs it runs are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME satchel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QWK offline-mail door for PCBoard-compatible bulletin-board systems")
set(CPACK_PACKAGE_CONTACT "Satchel maintainers <satchel@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_VERSION 1.0~b16)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zip, unzip, lrzsz")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
