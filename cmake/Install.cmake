# Installation (cmake --install) and the Debian package (cpack -G DEB).
# bin/ holds the programs; share/fotarix/ everything they ship (the template library, the frame
# pictures, the help page); the launcher, the library file type, the metainfo and the icons go
# where freedesktop desktops look for them.
include(GNUInstallDirs)
set(FOTARIX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/fotarix)

install(TARGETS fotarix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/Model.dll ${CMAKE_BINARY_DIR}/help.html
        DESTINATION ${FOTARIX_SHARE_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/PicFrame/ DESTINATION ${FOTARIX_SHARE_DIR}/PicFrame)
if(TARGET FotarixScr)
    install(TARGETS FotarixScr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The screen-saver maker copies the program from among the shipped files: a link to it.
    file(RELATIVE_PATH scr_link_target /${FOTARIX_SHARE_DIR} /${CMAKE_INSTALL_BINDIR}/FotarixScr.scr)
    install(CODE "
        set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FOTARIX_SHARE_DIR}/FotarixScr.scr\")
        file(REMOVE \"\${link}\")
        file(CREATE_LINK \"${scr_link_target}\" \"\${link}\" SYMBOLIC)")
endif()

install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${FOTARIX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${FOTARIX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${FOTARIX_APP_ID}.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY ${FOTARIX_ICON_THEME}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The Debian package. Its library dependencies come from the linked libraries; the run-time
# parts nothing links are named: the CJK font (Chinese renders as boxes without it), Qt's image
# format plugins, the GStreamer plugins the music plays through, Qt's Chinese translations.
# The desktop, MIME and icon caches are refreshed by those packages' own dpkg triggers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fotarix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Fotarix developers")
set(CPACK_PACKAGE_CONTACT "The Fotarix developers <fotarix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo-album manager keeping a collection in one library file")
set(CPACK_PACKAGE_DESCRIPTION
    "Fotarix keeps a whole photo collection in one library file, organised in a tree of albums,\nwith a viewer, editing tools, slide shows, album packages and a screen saver.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-noto-cjk, qt6-image-formats-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
