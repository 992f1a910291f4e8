# Values fixed when the program is built: the online hosts, the names shown in the menu and the
# key of the score form. The defaults are reserved .example hosts until a server of ours exists.
# A host is [https://|http://]name[:port]: https unless the name is a loopback host, and plain
# http only for one (for development), as online::parseHost reads it.
set(KES_SCORE_HOST "https://scores.kelvara.example" CACHE STRING "Score server, [https://|http://]host[:port]")
set(KES_WEB_HOST "https://www.o-vista.example" CACHE STRING "Publisher's web site, [https://|http://]host[:port]")
set(KES_REDIRECT_HOST "https://redirect.o-vista.example" CACHE STRING "Redirect service, [https://|http://]host[:port]")
# Empty: the system's certificate store. Else a PEM file of the authorities the score server's
# certificate must chain to (also KES_CA_FILE in the environment at run time).
set(KES_CA_FILE "" CACHE FILEPATH "Certificate authorities for the score server (PEM); empty for the system's")
set(KES_SITE_NAME "o-vista.example" CACHE STRING "Publisher's site name shown in the menu and on the buttons")
set(KES_CLIENT_ADDRESS "www.kelvara.example" CACHE STRING "Client's web address shown in the menu and on the buttons")
set(KES_SCRAMBLE_KEY "0x4B,0x65,0x6C,0x76,0x61,0x72,0x61,0x21" CACHE STRING "The 8 bytes of the score form's scramble key, as C initialisers")

# A host value the game would refuse stops the configure step, so no build carries one.
foreach(var KES_SCORE_HOST KES_WEB_HOST KES_REDIRECT_HOST)
  set(value "${${var}}")
  if(NOT value MATCHES "^(https?://)?[A-Za-z0-9._-]+(:[0-9]+)?$")
    message(FATAL_ERROR "${var}: '${value}' is not [https://|http://]host[:port]")
  endif()
  if(value MATCHES "^http://" AND NOT value MATCHES "^http://(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+)(:[0-9]+)?$")
    message(FATAL_ERROR "${var}: plain http is only for a loopback host; use https://")
  endif()
endforeach()

# The desktop's name for the game: its desktop entry, icons and AppStream metadata carry it, and
# the window gives it to the compositor so that they are matched.
set(KES_APP_ID "example.ovista.kelvara_energy_saver")
# The day this version was released: the manual page's date; the AppStream metadata and the
# package's changelog carry the same release.
set(KES_RELEASE_DATE "2026-12-21")
set(KES_HOMEPAGE "https://www.kelvara.example/energy-saver/" CACHE STRING
    "The game's home page, ending in a slash; its screenshots/ holds the files of docs/sheets/screens")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in ${PROJECT_BINARY_DIR}/generated/build_config.h @ONLY)

# Debian's hardening, as dpkg-buildflags gives it with every feature on, for every build without
# sanitizers: a strong stack protector, format strings checked (an unsafe one is an error),
# checked libc calls (which need the optimiser, so not in Debug), and a read-only, immediately
# bound symbol table. The optimisation, debug and file-name flags stay the build type's. Not for
# the web edition: WebAssembly has no such linker and stack protector, and no libc to check.
if(NOT KES_SANITIZE AND NOT KES_FUZZ AND NOT KES_WEB)
  find_program(KES_DPKG_BUILDFLAGS dpkg-buildflags)
  set(kes_hardening_compile -fstack-protector-strong -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2)
  set(kes_hardening_link -Wl,-z,relro -Wl,-z,now)
  if(KES_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${KES_DPKG_BUILDFLAGS} --get ${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags_${kind} UNIX_COMMAND "${flags}")
      list(FILTER flags_${kind} EXCLUDE REGEX "^-(O|g|ffile-prefix-map=|fdebug-prefix-map=)")
    endforeach()
    set(kes_hardening_compile ${flags_CPPFLAGS} ${flags_CXXFLAGS})
    set(kes_hardening_link ${flags_LDFLAGS})
  endif()
  foreach(flag ${kes_hardening_compile})
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options($<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:${flag}>)
    else()
      add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:${flag}>)
    endif()
  endforeach()
  add_link_options(${kes_hardening_link})
endif()
