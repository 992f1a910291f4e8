# Helpers that declare the project's libraries and keep the layers honest.
#
# A core library (scene, game, audio, text, online, shell, resources, server_core) is portable
# C++: it may link only other core libraries and the platform interfaces. Backends (platform/qt,
# platform/sdl, ...) and the libraries built over them (sim: the game over the fake backend; the
# score server's adapters) may link anything.
# kes_check_layering() fails the configure step when a core target gains another dependency; the
# test "layering.includes" fails when a core source includes a Qt, SDL, FluidSynth or curl header,
# or a header of a backend under platform/.

set_property(GLOBAL PROPERTY KES_CORE_TARGETS "")

# kes_library(NAME <name> [CORE] SOURCES <files...> [DEPENDS <targets...>])
# Declares kes_<name> (alias kes::<name>), a static library whose headers are included as
# "<folder>/<file>.h" from the source root. CORE puts it under the layering check.
function(kes_library)
  cmake_parse_arguments(ARG "CORE" "NAME" "SOURCES;DEPENDS" ${ARGN})
  set(target kes_${ARG_NAME})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(kes::${ARG_NAME} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC kes::platform ${ARG_DEPENDS})
  if(ARG_CORE)
    set_property(GLOBAL APPEND PROPERTY KES_CORE_TARGETS ${target})
  endif()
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
