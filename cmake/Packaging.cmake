# The Debian package of ЗУРО, built from the install rules with `cpack -G DEB`.

set(ZURO_PACKAGE_MAINTAINER "ЗУРО developers <zuro@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ЗУРО developers")
set(CPACK_PACKAGE_CONTACT ${ZURO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and runner for ZURO, a tiny teaching language")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZURO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary above this text and indents its lines as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ЗУРО (ZURO) is a small desktop environment for a teaching language whose
programs are lists of lines, each line one command of three Russian capital
letters, driving a machine with one accumulator, 32000 memory cells and a
line counter.

The package contains the editor zuro with its run window and a Russian
manual, and zuro-run, which runs program files in a terminal for grading.")

# The editor needs the Qt 6 widgets with a platform plugin to show its windows, and
# Liberation Sans, which stands in for Arial with the same metrics, so that the labels fit
# their click areas. dpkg-shlibdeps adds the libraries the binaries link against, with
# their versions; the Qt libraries are named here as well when it cannot see the editor.
find_program(ZURO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZURO_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
if(ZURO_DPKG_SHLIBDEPS AND TARGET zuro)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6widgets6, libqt6gui6, libqt6core6, qt6-qpa-plugins, fonts-liberation")
endif()

# Qt's own translations, so the file dialogs speak the system's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

if(NOT TARGET zuro)
    message(STATUS "The editor is not part of this build; a package made from it lacks bin/zuro")
endif()

include(CPack)
