# Packages: `cpack -G DEB` on Linux (both programs, menu entry, icons, AppStream data;
# dependencies found by dpkg-shlibdeps), `cpack -G ZIP` on a Windows build (a portable
# folder with tarnelo.exe, tarnelo-cli.exe, tracking-sim.exe for demos, Qt's Chinese
# translations, a read-me and the licences).
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME tarnelo)
set(CPACK_PACKAGE_VENDOR "Tarnelo")
set(CPACK_PACKAGE_CONTACT "Tarnelo maintainers <dev@tarnelo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Follow many parcel shipments at once (快递跟踪助手)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(WIN32)
    install(TARGETS tracking-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Texts for Notepad: the read-me is UTF-8 with a byte-order mark already; all get CRLF.
    foreach(text README-windows.txt:README.txt ../LICENSE:LICENSE.txt
                 THIRD-PARTY-NOTICES.txt:THIRD-PARTY-NOTICES.txt)
        string(REPLACE ":" ";" text ${text})
        list(GET text 0 from)
        list(GET text 1 to)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/${from}
                       ${PROJECT_BINARY_DIR}/windows-texts/${to} COPYONLY)
        file(READ ${PROJECT_BINARY_DIR}/windows-texts/${to} content)
        string(REPLACE "\r\n" "\n" content "${content}")
        string(REPLACE "\n" "\r\n" content "${content}")
        file(WRITE ${PROJECT_BINARY_DIR}/windows-texts/${to} "${content}")
        install(FILES ${PROJECT_BINARY_DIR}/windows-texts/${to} DESTINATION .)
    endforeach()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME tarnelo-${PROJECT_VERSION}-windows-x64)
else()
    # Debian's copyright file: Tarnelo's licence and the notices of what is built into it.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian-copyright
            DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/tarnelo.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(TARNELO_GUI)
        # The window cannot open without a platform plugin, which libqt6gui6 only recommends.
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Follow many parcel shipments at once\n Paste courier waybill numbers, one per line: Tarnelo finds the courier of\n each, fetches the shipment's events and shows one row per parcel with the\n last event and its delivery state. The package holds the desktop program\n and tarnelo-cli, the same batch on the command line.")
endif()

include(CPack)
