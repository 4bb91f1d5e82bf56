# The Debian package: `cpack -G DEB` in the build tree packs whatever `cmake --install`
# installs (both programs, the desktop files, the udev rule) into tintaro_<version>-1_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tintaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tintaro-Entwicklerteam")
set(CPACK_PACKAGE_CONTACT "Tintaro-Entwicklerteam <tintaro@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control RGB LED modules by infrared through a USB transmitter")
set(CPACK_PACKAGE_DESCRIPTION
    "Tintaro drives small RGB LED modules by infrared. Every command is packed\n"
    "into a HID feature report for a USB transmitter, which sends it as RC5\n"
    "infrared. The German window sends RC5 commands, sets a module's colour,\n"
    "runs its configuration procedures and edits, previews, saves and uploads\n"
    "colour sequences. tintaro-send does the same from the command line, and\n"
    "tintaro-bridge makes the modules lights of a home-automation system over\n"
    "MQTT (Home Assistant discovery).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # tintaro_<version>-1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the linker does not see: the fonts the window asks for (Arial and Courier New resolve
# to Liberation), Qt's German texts for the standard dialogs. The xcb platform plugin comes
# with libqt6gui6, which dpkg-shlibdeps finds; Wayland sessions work better with its plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# The bridge talks to a broker, usually on another machine.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mosquitto")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm
    ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Man pages go into the package compressed, as Debian wants them.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CompressManPages.cmake)

include(CPack)
