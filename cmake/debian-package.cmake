# CPack's settings for the Debian package of tavrin-cli, the terminal clock: what the package
# says of itself, its dependencies found by dpkg-shlibdeps, and the program stripped.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrin-cli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal event clock for scripts and status bars")
# Debian's policy keeps each line of the description within 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Shows how long ago an event was, or how long remains until it, from the event\nlist of a Tavrin settings file: once, every second in place, or as a\nstatus-bar line or JSON object.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
