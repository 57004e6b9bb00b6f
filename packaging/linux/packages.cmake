# Linux: what `cmake --install` puts in place, in two components that CPack
# makes into two Debian packages of one source:
#  - pelmora-scan (component `scan`): the command line, its manual page and
#    its shell completions; it needs only libcrypto besides the C and C++
#    runtimes;
#  - pelmora-style-scanner (component `window`): the window, its desktop entry,
#    icons, metainfo and manual page; it depends on Qt and on pelmora-scan of
#    its own version.
# tools/build_deb.sh builds them with Debian's hardening flags; tools/test_deb.sh
# checks and installs them. Included by packaging/CMakeLists.txt, in its scope.

# The program `target` in the bin folder, with `component`. A stripped install
# (the packages') also drops the compiler's .comment section, as Debian's
# dh_strip does: nothing reads it at run time.
function(pelmora_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endfunction()

pelmora_install_program(pelmora-scan scan)

# A file made gzip-compressed at build time, as Debian ships manual pages and
# changelogs: at the best compression, without a name or time stamp inside,
# so that the same input always gives the same bytes.
find_program(PELMORA_GZIP gzip REQUIRED)
function(pelmora_gzip target input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${PELMORA_GZIP} -9nc ${input} > ${output}
    DEPENDS ${input}
    COMMENT "Compressing ${output}")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# The manual page `page` (as NAME.SECTION.in in this folder, configured with
# the version and its date), installed compressed with `component`.
function(pelmora_manual_page page component)
  string(REGEX MATCH "[0-9]+$" section ${page})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${page}.in ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
  pelmora_gzip(manual_page_${page} ${CMAKE_CURRENT_BINARY_DIR}/${page}
    ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# pelmora-scan's manual page and its bash, zsh and fish completions, made from
# its --help texts by the program just built (tools/cli_docs.py), so that
# they say what --help says.
set(cli_docs ${CMAKE_CURRENT_BINARY_DIR}/cli_docs)
set(cli_docs_files ${cli_docs}/pelmora-scan.1 ${cli_docs}/pelmora-scan.bash
  ${cli_docs}/_pelmora-scan ${cli_docs}/pelmora-scan.fish)
add_custom_command(OUTPUT ${cli_docs_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${cli_docs}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/cli_docs.py $<TARGET_FILE:pelmora-scan>
    ${CMAKE_CURRENT_LIST_DIR}/pelmora-scan.1.in ${cli_docs} VERSION=${PROJECT_VERSION}
    DATE=${PELMORA_RELEASE_DATE} LICENSE=${PELMORA_LICENSE}
  DEPENDS pelmora-scan ${CMAKE_SOURCE_DIR}/tools/cli_docs.py
    ${CMAKE_CURRENT_LIST_DIR}/pelmora-scan.1.in
  COMMENT "Making pelmora-scan's manual page and completions from its --help"
  VERBATIM)
add_custom_target(cli_docs ALL DEPENDS ${cli_docs_files})
pelmora_gzip(manual_page_pelmora-scan.1 ${cli_docs}/pelmora-scan.1 ${cli_docs}/pelmora-scan.1.gz)
install(FILES ${cli_docs}/pelmora-scan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT scan)
install(FILES ${cli_docs}/pelmora-scan.bash RENAME pelmora-scan
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT scan)
# Debian's zsh looks in vendor-completions for the completions of packages.
install(FILES ${cli_docs}/_pelmora-scan
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT scan)
install(FILES ${cli_docs}/pelmora-scan.fish
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT scan)

if(TARGET pelmora-style-scanner)
  pelmora_install_program(pelmora-style-scanner window)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/${PELMORA_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${PELMORA_APP_ID}.metainfo.xml
    ${CMAKE_CURRENT_BINARY_DIR}/${PELMORA_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${PELMORA_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
  install(DIRECTORY ${PELMORA_HICOLOR_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
    COMPONENT window)
  pelmora_manual_page(pelmora-style-scanner.1 window)
endif()

# The Debian version: the newest entry of the Debian changelog, whose upstream
# part must be this project's version (a new version needs its entry there).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^pelmora-style-scanner \\(${PROJECT_VERSION}-([0-9]+)\\) ")
  message(FATAL_ERROR "packaging/linux/changelog: the newest entry is not of version "
    "${PROJECT_VERSION}: '${newest}'")
endif()
set(PELMORA_DEB_REVISION ${CMAKE_MATCH_1})
set(PELMORA_DEB_VERSION ${PROJECT_VERSION}-${PELMORA_DEB_REVISION})

# Each package's copyright file (machine-readable) and Debian changelog, in
# its /usr/share/doc folder; Debian's documents, so only the packages hold
# them, not a plain `cmake --install`.
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
pelmora_gzip(debian_changelog ${CMAKE_CURRENT_LIST_DIR}/changelog
  ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
set(components scan)
set(CPACK_DEBIAN_SCAN_PACKAGE_NAME pelmora-scan)
if(TARGET pelmora-style-scanner)
  list(APPEND components window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME pelmora-style-scanner)
endif()
foreach(component ${components})
  string(TOUPPER ${component} upper)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PELMORA_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SOURCE pelmora-style-scanner)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pelmora <info@pelmora.nl>")
# The packages hold the programs without their debugging information.
set(CPACK_STRIP_FILES ON)
# Depends names the packages of the libraries that the programs link, as
# dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_SCAN_DESCRIPTION
  "Checks keyboard style files on the command line
pelmora-scan checks the style files of arranger keyboards (.sty .prs .sst .bcs)
in a folder or on a USB drive: damaged files, complete and limited styles,
exact copies and musical variants. It writes CSV and JSON reports, copies a
clean library to a new folder and verifies it, compares two collections and
keeps a JSON style index for a host program. The scanned folder is only read,
never changed.")
# Until this version both programs came in pelmora-style-scanner.
set(CPACK_DEBIAN_SCAN_PACKAGE_BREAKS "pelmora-style-scanner (<< ${PELMORA_DEB_VERSION}~)")
set(CPACK_DEBIAN_SCAN_PACKAGE_REPLACES "pelmora-style-scanner (<< ${PELMORA_DEB_VERSION}~)")

set(CPACK_DEBIAN_WINDOW_DESCRIPTION
  "Checks keyboard style files and copies a clean library
The Pelmora Style Scanner checks the style files of arranger keyboards
(.sty .prs .sst .bcs) in a folder or on a USB drive, in a window that speaks
seven languages: it finds damaged files, rates each style as complete or
limited, finds exact copies and musical variants, writes CSV and JSON reports
and copies a clean library to a new folder. The scanned folder is only read,
never changed. The command line is in the package pelmora-scan.")
# The window's package brings pelmora-scan of its own version, as the one
# package did; Qt loads its platform plugins at run time, where
# dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_WINDOW_DEPENDS scan)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS qt6-qpa-plugins)
