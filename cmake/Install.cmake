# What `cmake --install` puts in place besides the programs: the desktop entry that offers the
# sheet for PDFs and images ("Open With"), its icon, the browser extension, and the manifests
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
install(FILES desktop/cuvo-share.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/cuvo-share.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
