# Values fixed when the program is built: the online hosts, the names shown in the menu and the
# key of the score form. The defaults are reserved .example hosts until a server of ours exists.
set(KES_SCORE_HOST "scores.kelvara.example" CACHE STRING "Score server host, optionally host:port")
set(KES_WEB_HOST "www.o-vista.example" CACHE STRING "Publisher's web site host, optionally host:port")
set(KES_REDIRECT_HOST "redirect.o-vista.example" CACHE STRING "Redirect service host, optionally host:port")
set(KES_SITE_NAME "o-vista.example" CACHE STRING "Publisher's site name shown in the menu and on the buttons")
set(KES_CLIENT_ADDRESS "www.kelvara.example" CACHE STRING "Client's web address shown in the menu and on the buttons")
set(KES_SCRAMBLE_KEY "0x4B,0x65,0x6C,0x76,0x61,0x72,0x61,0x21" CACHE STRING "The 8 bytes of the score form's scramble key, as C initialisers")

# The desktop's name for the game: its desktop entry, icons and AppStream metadata carry it, and
# the window gives it to the compositor so that they are matched.
set(KES_APP_ID "example.ovista.kelvara_energy_saver")
# The day this version was released: the manual page's date; the AppStream metadata and the
# package's changelog carry the same release.
set(KES_RELEASE_DATE "2026-12-21")
set(KES_HOMEPAGE "https://www.kelvara.example/energy-saver/" CACHE STRING
    "The game's home page, ending in a slash; its screenshots/ holds the files of docs/sheets/screens")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in ${PROJECT_BINARY_DIR}/generated/build_config.h @ONLY)
