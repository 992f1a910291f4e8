# Helpers that declare the project's libraries and keep the layers honest.
#
# A core library (protocol, scene, game, audio, text, online, shell, resources, server_core) is
# portable C++: it may link only other core libraries and the platform interfaces. `protocol`, what
# the game and the score server must agree on, is the standard library alone: it links nothing,
# not even the platform interfaces. A core library may also be kept from reaching named others
# (kes_forbid_links: the score server's core reaches neither the game's online code, its texts
# nor its scene). Backends (platform/qt, platform/sdl, ...) and the libraries built over them
# (sim: the game over the fake backend; the score server's adapters) may link anything.
# kes_check_layering() fails the configure step when a core target breaks one of these rules; the
# test "layering.includes" fails when a core source includes a Qt, SDL, FluidSynth or curl header,
# or a header of a backend under platform/, and "layering.links" runs this check over bad trees.

set_property(GLOBAL PROPERTY KES_CORE_TARGETS "")
set_property(GLOBAL PROPERTY KES_STANDALONE_TARGETS "")
set_property(GLOBAL PROPERTY KES_FORBIDDEN_LINKS "")

# The warnings a STRICT library's own sources are held to, beyond -Wall -Wextra: a name that hides
# another, and an implicit conversion that may change a value or its sign. GCC and clang both.
set(KES_STRICT_WARNINGS -Wshadow -Wconversion -Wsign-conversion)

# kes_library(NAME <name> [CORE [STANDALONE]] [STRICT] SOURCES <files...> [DEPENDS <targets...>])
# Declares kes_<name> (alias kes::<name>), a static library whose headers are included as
# "<folder>/<file>.h" from the source root. CORE puts it under the layering check; STANDALONE
# makes it the standard library alone, without the platform interfaces. STRICT compiles its own
# sources with KES_STRICT_WARNINGS (kes_strict_warnings), and with -Werror when KES_WERROR is on.
function(kes_library)
  cmake_parse_arguments(ARG "CORE;STANDALONE;STRICT" "NAME" "SOURCES;DEPENDS" ${ARGN})
  set(target kes_${ARG_NAME})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(kes::${ARG_NAME} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_STANDALONE)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY KES_STANDALONE_TARGETS ${target})
  else()
    target_link_libraries(${target} PUBLIC kes::platform ${ARG_DEPENDS})
  endif()
  if(ARG_CORE)
    set_property(GLOBAL APPEND PROPERTY KES_CORE_TARGETS ${target})
  endif()
  if(ARG_STRICT)
    kes_strict_warnings(${target})
  endif()
endfunction()

# kes_strict_warnings(<target>): the strict warnings for a target's own sources (PRIVATE: what
# links it keeps its own warnings), as errors when KES_WERROR is on.
function(kes_strict_warnings target)
  target_compile_options(${target} PRIVATE ${KES_STRICT_WARNINGS})
  if(KES_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# kes_forbid_links(<name> <names...>): kes_<name> must not reach any of kes_<names>, directly or
# through another library.
function(kes_forbid_links name)
  foreach(other ${ARGN})
    set_property(GLOBAL APPEND PROPERTY KES_FORBIDDEN_LINKS "kes_${name}>kes_${other}")
  endforeach()
endfunction()

# The kes_ targets that `target` links, directly or through others, into `out`.
function(kes_reached target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    foreach(lib ${libs})
      if(NOT TARGET ${lib})
        continue()
      endif()
      get_target_property(real ${lib} ALIASED_TARGET)
      if(real)
        set(lib ${real})
      endif()
      if(NOT lib IN_LIST seen)
        list(APPEND seen ${lib})
        list(APPEND todo ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(kes_check_layering)
  get_property(core GLOBAL PROPERTY KES_CORE_TARGETS)
  set(allowed kes::platform kes_platform ${core})
  foreach(t ${core})
    list(APPEND allowed kes::${t})
    string(REGEX REPLACE "^kes_" "kes::" alias ${t})
    list(APPEND allowed ${alias})
  endforeach()
  foreach(t ${core})
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    foreach(lib ${libs})
      if(NOT lib IN_LIST allowed)
        message(FATAL_ERROR
          "Layering: core library ${t} links '${lib}'. Core libraries may link only other core "
          "libraries and kes::platform; move the dependency into a backend under platform/.")
      endif()
    endforeach()
  endforeach()
  get_property(standalone GLOBAL PROPERTY KES_STANDALONE_TARGETS)
  foreach(t ${standalone})
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs)
      message(FATAL_ERROR
        "Layering: ${t} is the standard library alone, but links '${libs}'.")
    endif()
  endforeach()
  get_property(forbidden GLOBAL PROPERTY KES_FORBIDDEN_LINKS)
  foreach(rule ${forbidden})
    string(REPLACE ">" ";" pair ${rule})
    list(GET pair 0 from)
    list(GET pair 1 to)
    kes_reached(${from} reached)
    if(to IN_LIST reached)
      message(FATAL_ERROR
        "Layering: ${from} reaches ${to}, which it must not link, directly or through another library.")
    endif()
  endforeach()
endfunction()

# kes_add_child_folders(): adds every folder below the current one that has a CMakeLists.txt, in
# name order, so that a new test or benchmark folder needs no edit here.
function(kes_add_child_folders)
  file(GLOB dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT dirs)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
