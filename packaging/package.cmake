# `make package`: the Debian package. Everything it holds comes from the
# install() rules, so `cmake --install` lays out the same tree; the package
# adds its changelog, copyright and maintainer script.
include(GNUInstallDirs)
set(COURSESHELL_MAINTAINER "Course shell developers <courseshell@example.org>")
set(COURSESHELL_APPSTREAM_ID org.example.courseshell)

# The icon at the sizes a desktop picks from.
foreach(size 48 64 128)
  install(FILES resources/pictures/app_icon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME courseshell.png)
endforeach()
install(FILES resources/${COURSESHELL_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The sample course, read-only for everyone but root, with the database the
# build makes from Base.sql (never a copy the program has written into).
install(DIRECTORY course/ DESTINATION ${CMAKE_INSTALL_DATADIR}/courseshell/course
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE
        PATTERN Base.sql EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/Base.mdb.generated
        DESTINATION ${CMAKE_INSTALL_DATADIR}/courseshell/course RENAME Base.mdb)

# Man pages, one per command, compressed as Debian keeps them. Every page in
# resources/man/ is taken, so a new command only adds its page.
file(GLOB man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/man/*.1)
set(compressed_docs)
foreach(page IN LISTS man_pages)
  get_filename_component(name ${page} NAME)
  set(out ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${page} > ${out}
    DEPENDS ${page} VERBATIM)
  list(APPEND compressed_docs ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
list(APPEND compressed_docs ${changelog})
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})
install(FILES ${changelog} packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME courseshell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# The programs find the sample and the setup file under the prefix they were
# built for: the package keeps that prefix (`make package` builds for /usr).
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${COURSESHELL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "electronic interactive course book in Russian")
# The summary is the synopsis line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A desktop course shell for a university course on telecommunications and
JavaScript programming: lectures in a topic viewer, course documents,
presentations and videos, registration and a test whose results are stored
and listed. The interface is in Russian. A sample course is included;
courseshell-setup points every user of a computer at one course folder.")
# Libraries come from the binaries; what Qt loads at run time cannot be seen
# there: Russian texts of Qt's dialogs, the fonts the pages name, xdg-open
# for the documents; nor what courseshell-setup runs: the sqlite3 shell,
# which rolls back a write cut short.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sqlite3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, fonts-liberation, fonts-dejavu-core, fonts-paratype, fonts-sil-andika")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
