# The Debian packages, made by CPack from a build: `cpack -G DEB` in the build directory, or
# scripts/package.sh. One package per install component: "game" (kelvara-energy-saver) and, when
# the score server is built, "server" (kes-server).

set(KES_MAINTAINER "Kelvara Energy Saver developers <energy-saver@kelvara.example>" CACHE STRING
    "Maintainer named in the Debian packages and their changelog")

# Debian wants the licence and the changelog, compressed without a time stamp, in each package's
# documentation folder.
find_program(KES_GZIP gzip REQUIRED)
set(kes_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${kes_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND ${KES_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${kes_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(kes-package-changelog ALL DEPENDS ${kes_changelog})

# kes_package_docs(<component> <package name>): the game's own component is installed by a plain
# `cmake --install` too, the others only when asked for.
function(kes_package_docs component package)
  set(only_when_asked EXCLUDE_FROM_ALL)
  if(component STREQUAL "game")
    set(only_when_asked "")
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${kes_changelog}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component}
          ${only_when_asked})
endfunction()

kes_package_docs(game kelvara-energy-saver)
include(KesServerPackage)
set(kes_components game server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvara-energy-saver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "O-VISTA")
set(CPACK_PACKAGE_CONTACT "${KES_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Installed as on the target system, so that the install rules see the real prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${kes_components})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KES_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KES_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME kelvara-energy-saver)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
# xdg-open is started, not linked. Qt's Wayland plugin is loaded when there is one, else the game
# shows its window through X11; the song needs a soundfont and the online services libcurl, both
# found at run time.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "qt6-wayland, timgm6mb-soundfont | fluid-soundfont-gm, libcurl4")
set(CPACK_COMPONENT_GAME_DESCRIPTION
"arcade game: switch off the lights the tenants leave on
An 8-bit, 256-colour arcade game: Lumo the light bulb switches off the
lights that the tenants of a seven-floor house leave on, stops the boy
Fiddler before he has an accident with the electricity, and answers a
safety quiz after every 36-second level. In English and Swedish, with a
MIDI song, sound effects and an optional online score list.")

include(CPack)
