# The score server's Debian package (install component "server"): kes-server, its manual page,
# the licence and the changelog. Included by KesPackaging.cmake when kes-server is built.

kes_package_docs(server kes-server)

set(kes_server_manpage ${PROJECT_BINARY_DIR}/server/kes-server.1.gz)
add_custom_command(
  OUTPUT ${kes_server_manpage}
  COMMAND ${KES_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/server/kes-server.1 > ${kes_server_manpage}
  DEPENDS ${PROJECT_SOURCE_DIR}/server/kes-server.1)
add_custom_target(kes-server-manpage ALL DEPENDS ${kes_server_manpage})
install(FILES ${kes_server_manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kes-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
"score server of Kelvara Energy Saver
Answers the game's score registrations, keeps the player accounts in a
SQLite database, and serves the public high-score list, the sign-up,
password and player pages and the game's redirects, over HTTP or HTTPS.")
