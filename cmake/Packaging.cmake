# Installing Kelvo and packaging it as a .deb (./kelvo.sh package).
# CPack's Debian generator makes the package from the same build and the same
# install rules as everything else, so no second build description
# (debian/rules) can drift from CMake's; dpkg-shlibdeps declares the
# dependencies from the libraries actually linked.

set(KELVO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(KELVO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kelvo)

install(TARGETS kelvo kelvo-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kelvo-sheet-reader RUNTIME DESTINATION ${KELVO_HELPER_INSTALL_SUBDIR})

install(FILES ${PROJECT_SOURCE_DIR}/res/templates/questions.xls
              ${PROJECT_SOURCE_DIR}/res/templates/examinee.xls
              ${PROJECT_SOURCE_DIR}/res/templates/wordtest.docx
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvo/templates)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/pictures/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvo/pictures FILES_MATCHING PATTERN "*.png")

install(FILES ${KELVO_PACKAGING_DIR}/org.kelvo.Kelvo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KELVO_PACKAGING_DIR}/org.kelvo.Kelvo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KELVO_PACKAGING_DIR}/icons/org.kelvo.Kelvo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${KELVO_PACKAGING_DIR}/icons/org.kelvo.Kelvo-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME org.kelvo.Kelvo.png)
endforeach()

# Manual pages and the changelog are installed compressed, as Debian wants
# them (gzip -n: no name or time stamp, so the package is reproducible).
find_program(KELVO_GZIP gzip REQUIRED)
set(kelvo_compressed ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${kelvo_compressed})
set(kelvo_compressed_files "")
foreach(pair "kelvo.1;kelvo.1.gz" "kelvo-setup.1;kelvo-setup.1.gz" "changelog;changelog.Debian.gz")
    list(GET pair 0 source)
    list(GET pair 1 target)
    add_custom_command(OUTPUT ${kelvo_compressed}/${target}
        COMMAND ${KELVO_GZIP} -9 -n -c ${KELVO_PACKAGING_DIR}/${source} > ${kelvo_compressed}/${target}
        DEPENDS ${KELVO_PACKAGING_DIR}/${source} VERBATIM)
    list(APPEND kelvo_compressed_files ${kelvo_compressed}/${target})
endforeach()
add_custom_target(kelvo_compressed_docs ALL DEPENDS ${kelvo_compressed_files})
install(FILES ${kelvo_compressed}/kelvo.1.gz ${kelvo_compressed}/kelvo-setup.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${kelvo_compressed}/changelog.Debian.gz ${KELVO_PACKAGING_DIR}/copyright
        DESTINATION ${KELVO_DOC_DIR})
install(FILES ${KELVO_PACKAGING_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kelvo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kelvo developers")
set(CPACK_PACKAGE_CONTACT "Kelvo developers <kelvo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "examination system for one PC or an exam room")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Kelvo (奥凡考试系统) serves the system administrator (question bank, papers,\n"
    "subjects, organisation), the exam administrator (examinees, exams, scores)\n"
    "and the examinee (an open exam answered against a countdown and graded at\n"
    "once) in one Qt program. Data stays in encrypted database files on the PC\n"
    "or on a PostgreSQL server shared by an exam room.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/kelvo")
# Chinese fonts: without them every text of the program is empty boxes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libreoffice-writer | wps-office")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
