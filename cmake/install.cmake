# make install and make package: the two programs, the manual pages
# (gzipped), and under share/doc/satchel the README, the guide where the
# README links it (docs/SYSOP.md, with this build's version in it), the
# copyright file and a sample node's configuration file and protocol list,
# written by satchel-mkbbs so that they match what it writes into a sample
# node.
include(GNUInstallDirs)

# The package version, from the project's: 1.0.16 is 1.0~b16.
set(SATCHEL_DEB_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}~b${PROJECT_VERSION_PATCH}")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE SATCHEL_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(SATCHEL_DEB_ARCH STREQUAL "")
  set(SATCHEL_DEB_ARCH amd64)
endif()

set(SATCHEL_SAMPLE_DIR ${CMAKE_BINARY_DIR}/sample-node)
set(SATCHEL_SAMPLE_FILES ${SATCHEL_SAMPLE_DIR}/DOORS/SATCHEL/satchel.cfg
                         ${SATCHEL_SAMPLE_DIR}/DOORS/SATCHEL/PROTOCOL.LST)
add_custom_command(OUTPUT ${SATCHEL_SAMPLE_FILES}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SATCHEL_SAMPLE_DIR}
  COMMAND satchel-mkbbs ${SATCHEL_SAMPLE_DIR} > ${CMAKE_BINARY_DIR}/sample-node.txt
  DEPENDS satchel-mkbbs
  VERBATIM)

# Manual pages as Debian ships them: gzip -9, no name or time inside.
set(SATCHEL_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(SATCHEL_MAN_PAGES)
foreach(page satchel.1 satchel-mkbbs.1 satchel.cfg.5)
  add_custom_command(OUTPUT ${SATCHEL_MAN_DIR}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SATCHEL_MAN_DIR}
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/man/${page} > ${SATCHEL_MAN_DIR}/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/${page}
    VERBATIM)
  list(APPEND SATCHEL_MAN_PAGES ${SATCHEL_MAN_DIR}/${page}.gz)
endforeach()

# The guide names the package file; the build puts its version in.
set(SATCHEL_GUIDE ${CMAKE_BINARY_DIR}/doc/SYSOP.md)
add_custom_command(OUTPUT ${SATCHEL_GUIDE}
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/SYSOP.md -DOUT=${SATCHEL_GUIDE}
          -DVERSION=${SATCHEL_DEB_VERSION} -DARCH=${SATCHEL_DEB_ARCH} -P ${CMAKE_SOURCE_DIR}/cmake/guide_version.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/SYSOP.md ${CMAKE_SOURCE_DIR}/cmake/guide_version.cmake
  VERBATIM)
add_custom_target(satchel_sample_files ALL DEPENDS ${SATCHEL_SAMPLE_FILES} ${SATCHEL_MAN_PAGES} ${SATCHEL_GUIDE})

install(TARGETS satchel satchel-mkbbs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SATCHEL_MAN_DIR}/satchel.1.gz ${SATCHEL_MAN_DIR}/satchel-mkbbs.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SATCHEL_MAN_DIR}/satchel.cfg.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
set(SATCHEL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/satchel)
install(FILES README.md docs/copyright DESTINATION ${SATCHEL_DOC_DIR})
install(FILES ${SATCHEL_GUIDE} DESTINATION ${SATCHEL_DOC_DIR}/docs)
install(FILES ${SATCHEL_SAMPLE_FILES} DESTINATION ${SATCHEL_DOC_DIR}/examples)
# A package's changelog names its maintainer, known when the package is
# made (make package sets SATCHEL_MAINTAINER); a plain install has none.
install(CODE "
  if(DEFINED ENV{SATCHEL_MAINTAINER} AND NOT \"\$ENV{SATCHEL_MAINTAINER}\" STREQUAL \"\")
    string(TIMESTAMP when \"%a, %d %b %Y %H:%M:%S +0000\" UTC)
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SATCHEL_DOC_DIR}\")
    file(WRITE \"\${dir}/changelog\" \"satchel (${SATCHEL_DEB_VERSION}) unstable; urgency=medium\\n\\n  * Release ${SATCHEL_DEB_VERSION}.\\n\\n -- \$ENV{SATCHEL_MAINTAINER}  \${when}\\n\")
    execute_process(COMMAND gzip -9nf \"\${dir}/changelog\")
  endif()")

# A Debian package through CPack; the libraries it links come from
# dpkg-shlibdeps, the outside programs it runs are named here. The
# maintainer comes from make package (MAINTAINER), passed to cpack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME satchel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QWK offline-mail door for PCBoard-compatible bulletin-board systems")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Satchel is started by the BBS for one caller on one node. The caller
downloads the new mail of the conferences they follow as a QWK packet for
any offline reader, and uploads a REP packet of replies, which the door
appends to the host's message bases under a lock. The sysop watches the
session on the node's local console.

satchel-mkbbs writes a sample node to try the door on.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_VERSION ${SATCHEL_DEB_VERSION})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zip, unzip, lrzsz")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
