# What `cmake --install` puts in place besides the programs: the desktop entry that offers the
# sheet under "Open With", the file managers' actions for PDFs and images, the entry that receives
# cuvo:// links, their icon, the manual pages, the browser extension, and the manifests through
# which Chromium and Firefox find the native-messaging host. Everything goes under the prefix (and
# DESTDIR): registering the host with a browser is a step of its own (README).
include(GNUInstallDirs)

# The extension's identities: Chromium derives its id from the manifest's public key.
set(CUVO_CHROMIUM_EXTENSION_ID "nelbhkoggpgebmelajkdbcpbblhljcpo")
set(CUVO_FIREFOX_EXTENSION_ID "share-importer@cuvo.app")
set(CUVO_NATIVE_HOST_NAME "app.cuvo.share")

# The manifests name the host by its installed path, known only while installing: `cmake --install
# --prefix` may install elsewhere than the configured prefix.
install(CODE "
    set(CUVO_MANIFEST_TEMPLATES_DIR \"${CMAKE_SOURCE_DIR}/extension/native-messaging\")
    set(CUVO_NATIVE_HOST_NAME \"${CUVO_NATIVE_HOST_NAME}\")
    set(CUVO_CHROMIUM_EXTENSION_ID \"${CUVO_CHROMIUM_EXTENSION_ID}\")
    set(CUVO_FIREFOX_EXTENSION_ID \"${CUVO_FIREFOX_EXTENSION_ID}\")
    set(CUVO_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(CUVO_MANIFESTS_DIR \"${CMAKE_INSTALL_DATADIR}/cuvo/native-messaging\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/InstallNativeMessagingManifests.cmake\")
")
install(DIRECTORY extension/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cuvo/extension
    PATTERN native-messaging EXCLUDE)

# cuvo-save.desktop makes cuvo-save the handler of cuvo:// links, with no step after installing.
# cuvo-share.desktop lists no types: GIO and xdg-mime take the first application that lists a
# type as its default when the user has named none, so listing PDFs and images would take over
# opening them. Without types it is offered under "Open With"'s other applications, and the file
# managers' action menus below offer it for the shared types.
install(FILES desktop/cuvo-share.desktop desktop/cuvo-save.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/cuvo-share.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The types that the sheet reads, for the action menus of Dolphin (KIO service menus), Nemo, and
# Caja and PCManFM (file-manager actions); none of them is read by a default-application lookup.
set(CUVO_SHARED_TYPES
    "application/pdf;image/jpeg;image/png;image/heic;image/heif;image/gif;image/tiff;image/webp;image/bmp;")
foreach(action kio/cuvo-share.desktop nemo/cuvo-share.nemo_action
        file-manager/cuvo-share.desktop)
    configure_file(desktop/${action}.in ${CMAKE_BINARY_DIR}/desktop/${action} @ONLY)
endforeach()
# KIO runs a service menu outside the system's folders (a prefix in the home) only when it is
# executable.
install(FILES ${CMAKE_BINARY_DIR}/desktop/kio/cuvo-share.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                WORLD_READ WORLD_EXECUTE)
install(FILES ${CMAKE_BINARY_DIR}/desktop/nemo/cuvo-share.nemo_action
    DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
install(FILES ${CMAKE_BINARY_DIR}/desktop/file-manager/cuvo-share.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/file-manager/actions)

install(FILES man/cuvo-share.1 man/cuvo-import.1 man/cuvo-save.1 man/cuvo-native-host.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Desktops find the application for a link type through each applications folder's index,
# mimeinfo.cache, as package installs leave it: without it a fresh install would not receive
# cuvo:// links until something else rebuilt the index.
find_program(CUVO_UPDATE_DESKTOP_DATABASE update-desktop-database)
if(CUVO_UPDATE_DESKTOP_DATABASE)
    install(CODE "execute_process(COMMAND \"${CUVO_UPDATE_DESKTOP_DATABASE}\" -q
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")")
else()
    install(CODE "message(WARNING \"update-desktop-database not found: run it on \"
        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications so that cuvo:// links \"
        \"reach cuvo-save\")")
endif()
