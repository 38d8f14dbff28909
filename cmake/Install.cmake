# What `cmake --install` puts in place besides the programs: the desktop entry that offers the
# sheet for PDFs and images ("Open With"), the one that receives cuvo:// links, their icon, the browser extension, and the manifests
# through which Chromium and Firefox find the native-messaging host.
include(GNUInstallDirs)

set(CUVO_CHROMIUM_HOSTS_DIR "/etc/chromium/native-messaging-hosts" CACHE PATH
    "Where Chromium looks for system-wide native-messaging hosts")
set(CUVO_FIREFOX_HOSTS_DIR "/usr/lib/mozilla/native-messaging-hosts" CACHE PATH
    "Where Firefox looks for system-wide native-messaging hosts")

# The extension's identities: Chromium derives its id from the manifest's public key.
set(CUVO_CHROMIUM_EXTENSION_ID "nelbhkoggpgebmelajkdbcpbblhljcpo")
set(CUVO_FIREFOX_EXTENSION_ID "share-importer@cuvo.app")
set(CUVO_NATIVE_HOST_NAME "app.cuvo.share")
set(CUVO_NATIVE_HOST_PATH "${CMAKE_INSTALL_FULL_BINDIR}/cuvo-native-host")

configure_file(extension/native-messaging/chromium.json.in
    ${CMAKE_BINARY_DIR}/native-messaging/chromium/${CUVO_NATIVE_HOST_NAME}.json @ONLY)
configure_file(extension/native-messaging/firefox.json.in
    ${CMAKE_BINARY_DIR}/native-messaging/firefox/${CUVO_NATIVE_HOST_NAME}.json @ONLY)

install(FILES ${CMAKE_BINARY_DIR}/native-messaging/chromium/${CUVO_NATIVE_HOST_NAME}.json
    DESTINATION ${CUVO_CHROMIUM_HOSTS_DIR})
install(FILES ${CMAKE_BINARY_DIR}/native-messaging/firefox/${CUVO_NATIVE_HOST_NAME}.json
    DESTINATION ${CUVO_FIREFOX_HOSTS_DIR})
install(DIRECTORY extension/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cuvo/extension
    PATTERN native-messaging EXCLUDE)
# cuvo-save.desktop makes cuvo-save the handler of cuvo:// links, with no step after installing.
install(FILES desktop/cuvo-share.desktop desktop/cuvo-save.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/cuvo-share.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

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
