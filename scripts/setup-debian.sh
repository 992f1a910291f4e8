#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need. Safe to run again:
# it asks apt only for what is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # the format check (test format.check) and formatting by hand
  clang-format
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets (scripts/fuzz.sh): clang with libFuzzer and the sanitizers
  clang-14 libclang-rt-14-dev
  # PNG: the artist tools and the game's screenshots
  libpng-dev zlib1g-dev
  # shell: Qt 6 widgets, and GLib, whose event loop Qt runs on (the loop sleeps in it)
  qt6-base-dev libgl-dev libglib2.0-dev
  # a Wayland session, and the pictures folder for screenshots
  qt6-wayland xdg-user-dirs
  # audio: SDL2 mixer and FluidSynth with a small General MIDI soundfont
  libsdl2-dev libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont
  # online: libcurl is loaded at run time; its header is needed to build
  libcurl4 libcurl4-openssl-dev
  # tests: the GnuTLS build of libcurl, which the game takes when the OpenSSL one is missing
  libcurl3-gnutls
  # score server: HTTP(S) (Boost.Beast and Asio; cpp-httplib for the tests' clients), storage, password hashes;
  # openssl makes the tests' certificates
  libboost-dev libcpp-httplib-dev libssl-dev libsqlite3-dev libsodium-dev libargon2-dev libpq-dev openssl
  # score server tests: a PostgreSQL server of their own
  postgresql-15
  # score server tests: its pages in a real browser
  chromium
  # browser launch
  xdg-utils
  # end-to-end tests: a virtual display, key presses and screenshots
  xvfb xauth xdotool x11-utils imagemagick python3
  # end-to-end tests: the same under a window manager
  openbox
  # score server tests: a real reverse proxy ending TLS in front of it
  nginx
  # HTTPS tests: certificates made on the spot
  openssl
  # packaging and its tests: Debian's package checker, the desktop entry and AppStream validators
  lintian desktop-file-utils appstream man-db
  # package tests: hardening-check on the packaged programs
  devscripts
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
