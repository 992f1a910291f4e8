# The score server's package: kes-server with its manual page, its configuration file and a
# hardened systemd unit, all in the install component "server" (left out of a plain
# `cmake --install`). Included by KesPackaging.cmake when the server is built.
include(KesManPage)
set(kes_server_files ${PROJECT_BINARY_DIR}/packaging)
kes_manual_page(kes-server 8 ${PROJECT_SOURCE_DIR}/packaging/kes-server.8.in ${kes_server_files})
install(FILES ${kes_server_files}/kes-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
        COMPONENT server EXCLUDE_FROM_ALL)
# Debian 12 keeps system units in /lib, and configuration in /etc whatever the prefix.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kes-server.service DESTINATION /lib/systemd/system
        COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kes-server.conf DESTINATION /etc/kes-server
        COMPONENT server EXCLUDE_FROM_ALL)
kes_package_docs(server kes-server)
# The operator's guide, compressed as Debian has documentation over 4 KiB.
set(kes_operations ${kes_server_files}/operations.md.gz)
add_custom_command(
  OUTPUT ${kes_operations}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kes_server_files}
  COMMAND ${KES_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/operations.md > ${kes_operations}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/operations.md)
add_custom_target(kes-server-operations ALL DEPENDS ${kes_operations})
install(FILES ${kes_operations} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kes-server COMPONENT server
        EXCLUDE_FROM_ALL)

file(WRITE ${kes_server_files}/conffiles "/etc/kes-server/kes-server.conf\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kes-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_SOURCE kelvara-energy-saver)
set(CPACK_DEBIAN_SERVER_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "msmtp, sqlite3, postgresql-client")
# The maintainer scripts look after the unit as dh_installsystemd's would.
set(kes_server_scripts ${PROJECT_SOURCE_DIR}/packaging/server-scripts)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${kes_server_files}/conffiles ${kes_server_scripts}/postinst
    ${kes_server_scripts}/prerm ${kes_server_scripts}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
"score server and web pages of Kelvara Energy Saver
The game's score server, its web site (sign-up, log-in, score lists,
user pages) and its redirect service in one program, storing accounts
and scores in SQLite. A systemd unit runs it under a user of its own,
with nothing writable but its state folder.")
