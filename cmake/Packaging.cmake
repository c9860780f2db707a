# Installing and the Debian package (scripts/package.sh builds it from a Release build).
#
# The installed layout is recognised by the program itself: its executable in <prefix>/bin and
# the folder <prefix>/share/storno/, installed here, beside it. The user's settings and log then go
# to the user's own folders, and the refund register to the till's folder /var/lib/storno, which
# the package's postinst makes for the group storno (app/UConstUnit.h).
include(GNUInstallDirs)

# `cmake --install` and cpack install what was built and never build the whole tree (tests and
# benchmarks) first: the package needs only the two programs and the files below.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# Directories made by the install step are 0755 whatever the umask of the one who packs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(STORNO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(STORNO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/storno)

install(TARGETS storno storno-devsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${STORNO_PACKAGING_DIR}/share-README DESTINATION ${CMAKE_INSTALL_DATADIR}/storno
        RENAME README)
install(FILES ${STORNO_PACKAGING_DIR}/storno.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${STORNO_PACKAGING_DIR}/storno.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${STORNO_PACKAGING_DIR}/copyright
              ${CMAKE_SOURCE_DIR}/docs/openapi.yaml
        DESTINATION ${STORNO_DOC_DIR})

# Manual pages and the changelog are installed compressed, as Debian's policy asks; -n keeps
# the name and time out of the gzip header so that the same sources give the same package.
find_program(STORNO_GZIP gzip REQUIRED)
set(STORNO_COMPRESSED)
foreach(source storno.1 storno-devsim.1 changelog)
  set(copy ${CMAKE_BINARY_DIR}/packaging/${source})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${STORNO_PACKAGING_DIR}/${source} ${copy}
    COMMAND ${STORNO_GZIP} -9nf ${copy}
    DEPENDS ${STORNO_PACKAGING_DIR}/${source}
    VERBATIM)
  list(APPEND STORNO_COMPRESSED ${copy}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${STORNO_COMPRESSED})
install(FILES ${CMAKE_BINARY_DIR}/packaging/storno.1.gz ${CMAKE_BINARY_DIR}/packaging/storno-devsim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A package whose version has no Debian revision is a native one: its changelog is changelog.gz.
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${STORNO_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME storno)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the storno developers")
set(CPACK_PACKAGE_CONTACT "storno developers <storno@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "refund workstation for a fiscal printer")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the binaries: Qt 6, the HTTP library of the service
# (libcpp-httplib0.11) and OpenSSL (libssl3) among them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The postinst makes the group storno with addgroup; CPack adds the libraries' dependencies to
# this one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
# The postinst makes the till's folder and the group; the postrm removes the folder on purge when
# it is empty. Strict permissions: the scripts go in as 0755 whatever their mode in the sources.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${STORNO_PACKAGING_DIR}/postinst
                                       ${STORNO_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is its first line; CPack indents these and turns the empty line into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "storno reads a cash receipt from the electronic journal of a fiscal device
over a serial line and prints a refund (storno) receipt or a credit note for
it on the fiscal printer, with every refund kept in a register so that no
receipt is refunded twice by mistake. It has a window (Qt), a command
line, and a refund service over HTTP/JSON for point-of-sale programs
(storno serve).

storno-devsim simulates the fiscal device on a pseudo-terminal, for trying
the workstation without hardware; storno --demo runs one built in.")
include(CPack)
