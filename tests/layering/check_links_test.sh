#!/usr/bin/env bash
# The link check of cmake/KesTargets.cmake over small trees of its own: a standalone library that
# links anything, and a library that reaches a forbidden one through another, stop the configure
# step; the tree as it should be configures.
set -u
root=${1:?source root}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

configure() {  # the libraries' declarations; prints cmake's output, returns its status
  mkdir -p "$work/src"
  : >"$work/src/unit.cpp"
  cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(probe LANGUAGES CXX)
include($root/cmake/KesTargets.cmake)
add_library(kes_platform INTERFACE)
add_library(kes::platform ALIAS kes_platform)
$1
kes_check_layering()
CMAKE
  rm -rf "$work/build"
  cmake -S "$work/src" -B "$work/build" 2>&1
}

good='kes_library(CORE STANDALONE NAME protocol SOURCES unit.cpp)
kes_library(CORE NAME scene SOURCES unit.cpp DEPENDS kes::protocol)
kes_library(CORE NAME online SOURCES unit.cpp DEPENDS kes::scene)
kes_library(CORE NAME server_core SOURCES unit.cpp DEPENDS kes::protocol)
kes_forbid_links(server_core scene online)'
configure "$good" >"$work/log" || { cat "$work/log"; fail "the tree as it should be was refused"; }

refused() {  # why, the declarations, a word the message must hold
  out=$(configure "$2") && fail "not refused: $1"
  grep -q "$3" <<<"$out" || { echo "$out"; fail "refused without saying '$3': $1"; }
}
refused "a standalone library links a core one" \
  "${good/NAME protocol SOURCES unit.cpp/NAME protocol SOURCES unit.cpp DEPENDS kes::scene}" \
  "standard library alone"
refused "a standalone library links the platform interfaces" \
  "${good/NAME protocol SOURCES unit.cpp/NAME protocol SOURCES unit.cpp DEPENDS kes::platform}" \
  "standard library alone"
refused "the server's core links a forbidden library" \
  "${good/NAME server_core SOURCES unit.cpp DEPENDS kes::protocol/NAME server_core SOURCES unit.cpp DEPENDS kes::online}" \
  "kes_server_core reaches kes_"
refused "the server's core reaches a forbidden library through another" \
  "$good
kes_library(CORE NAME middle SOURCES unit.cpp DEPENDS kes::scene)
target_link_libraries(kes_server_core PUBLIC kes::middle)" \
  "reaches kes_scene"
refused "a core library links a backend" \
  "$good
add_library(kes_platform_qt INTERFACE)
target_link_libraries(kes_scene PUBLIC kes_platform_qt)" \
  "links 'kes_platform_qt'"
echo "the link check refuses standalone libraries that link anything and forbidden links, direct or not"
