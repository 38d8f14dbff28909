# Runs while installing (from cmake_install.cmake): writes the browsers' native-messaging
# manifests under the prefix being installed to, which `cmake --install --prefix` may have changed
# since configuring, so that their "path" names the host this install puts in place. Set by the
# caller: CUVO_MANIFEST_TEMPLATES_DIR, CUVO_NATIVE_HOST_NAME, CUVO_CHROMIUM_EXTENSION_ID,
# CUVO_FIREFOX_EXTENSION_ID, CUVO_BINDIR and CUVO_MANIFESTS_DIR (relative to the prefix or absolute).
foreach(folder CUVO_BINDIR CUVO_MANIFESTS_DIR)
    if(IS_ABSOLUTE "${${folder}}")
        set(${folder}_FULL "${${folder}}")
    else()
        set(${folder}_FULL "${CMAKE_INSTALL_PREFIX}/${${folder}}")
    endif()
endforeach()
set(CUVO_NATIVE_HOST_PATH "${CUVO_BINDIR_FULL}/cuvo-native-host")

foreach(browser chromium firefox)
    set(manifest "${CUVO_MANIFESTS_DIR_FULL}/${browser}/${CUVO_NATIVE_HOST_NAME}.json")
    message(STATUS "Installing: $ENV{DESTDIR}${manifest}")
    configure_file("${CUVO_MANIFEST_TEMPLATES_DIR}/${browser}.json.in"
        "$ENV{DESTDIR}${manifest}" @ONLY)
    # Listed in install_manifest.txt as file(INSTALL) lists what it puts in place: by the path
    # without DESTDIR.
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${manifest}")
endforeach()
