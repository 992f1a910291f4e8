# A program's manual page, written from its own --help text so that the two never disagree.
#
# kes_manual_page(<target> <section> <template> <output dir>) writes <output dir>/<target>.<section>
# and a gzip -9n copy beside it after every link of <target>, as part of the build.
#
# Run as a script (cmake -DPROGRAM=... -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -DDATE=... -P) it
# writes one page. The help text is a "Usage: <program> ..." line (possibly followed by more
# indented lines of the program's name), paragraphs, and option lines indented by spaces
# ("  --scale N  description", or the argument in a column of its own); the template's
# @MAN_SYNOPSIS@, @MAN_DESCRIPTION@ and @MAN_OPTIONS@ receive them.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  function(kes_manual_page target section template outdir)
    set(page ${outdir}/${target}.${section})
    add_custom_command(
      OUTPUT ${page} ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DTEMPLATE=${template}
              -DOUTPUT=${page} -DVERSION=${PROJECT_VERSION} -DDATE=${KES_RELEASE_DATE}
              -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      DEPENDS ${target} ${template} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      COMMENT "Writing the manual page from ${target} --help"
      VERBATIM)
    add_custom_target(${target}-manpage ALL DEPENDS ${page} ${page}.gz)
  endfunction()
  return()
endif()

foreach(var PROGRAM TEMPLATE OUTPUT VERSION DATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "KesManPage.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${status}); the manual page cannot be written")
endif()

# CMake lists split on ';' and treat brackets specially: hide them while working line by line.
string(REPLACE ";" "@SEMI@" help "${help}")
string(REPLACE "[" "@LB@" help "${help}")
string(REPLACE "]" "@RB@" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

# Roff: a backslash is written \e, a line may not begin with a control character, and a dash that
# starts a word (an option) is a minus sign.
function(kes_roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "--" "\\-\\-" text "${text}")
  string(REGEX REPLACE "(^| |\\(|@LB@|\\|)-" "\\1\\\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Option names in bold, their arguments in italics: "--scale N" -> \fB\-\-scale\fR \fIN\fR.
function(kes_roff_option_usage out usage)
  string(REPLACE " " ";" words "${usage}")
  set(result "")
  foreach(word ${words})
    set(comma "")
    if(word MATCHES "^(.*),$")
      set(word "${CMAKE_MATCH_1}")
      set(comma ",")
    endif()
    kes_roff_text(text "${word}")
    if(word MATCHES "^-")
      string(APPEND result " \\fB${text}\\fR${comma}")
    else()
      string(APPEND result " \\fI${text}\\fR${comma}")
    endif()
  endforeach()
  string(STRIP "${result}" result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# An option's entry in MAN_OPTIONS: the usage, then its text.
function(kes_man_option usage what)
  kes_roff_option_usage(usage_roff "${usage}")
  kes_roff_text(what_roff "${what}")
  set(MAN_OPTIONS "${MAN_OPTIONS}.TP\n${usage_roff}\n${what_roff}\n" PARENT_SCOPE)
endfunction()

set(MAN_SYNOPSIS "")
set(MAN_DESCRIPTION "")
set(MAN_OPTIONS "")
set(paragraph_open FALSE)
set(option_open FALSE)
set(synopsis_open FALSE)
set(program_name "")
foreach(line IN LISTS lines)
  set(synopsis_line FALSE)
  if(line MATCHES "^[Uu]sage: ([^ ]+)(.*)$")
    set(synopsis_line TRUE)
    set(program_name "${CMAKE_MATCH_1}")
  elseif(synopsis_open AND line MATCHES "^ +([^ ]+)(.*)$" AND CMAKE_MATCH_1 STREQUAL program_name)
    set(synopsis_line TRUE)
  endif()
  if(synopsis_line)
    set(name "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "(^| |@LB@|\\|)(--?[A-Za-z0-9][A-Za-z0-9-]*)" "\\1\\\\fB\\2\\\\fR" rest "${rest}")
    string(REPLACE "-" "\\-" rest "${rest}")
    string(REPLACE "-" "\\-" name "${name}")
    if(NOT MAN_SYNOPSIS STREQUAL "")
      string(APPEND MAN_SYNOPSIS "\n.br\n")
    endif()
    string(APPEND MAN_SYNOPSIS "\\fB${name}\\fR${rest}")
    set(synopsis_open TRUE)
    set(option_open FALSE)
  elseif(line MATCHES "^ +(-[^ ]*(, -[^ ]*)*) +([^ -][^ ]*)  +([^ ].*)$")
    # An option, its argument and the text, each after the other with the text two spaces on.
    kes_man_option("${CMAKE_MATCH_1} ${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}")
    set(option_open TRUE)
    set(paragraph_open FALSE)
    set(synopsis_open FALSE)
  elseif(line MATCHES "^ +(-[^ ]*( [^ ]+)*)(  +(.*))?$")
    kes_man_option("${CMAKE_MATCH_1}" "${CMAKE_MATCH_4}")
    set(option_open TRUE)
    set(paragraph_open FALSE)
  elseif(line MATCHES "^    +([^ ].*)$" AND option_open)
    kes_roff_text(what_roff "${CMAKE_MATCH_1}")
    string(APPEND MAN_OPTIONS "${what_roff}\n")
  elseif(line MATCHES "^[ \t]*$")
    set(paragraph_open FALSE)
    set(option_open FALSE)
    set(synopsis_open FALSE)
  else()
    string(STRIP "${line}" line)
    kes_roff_text(text "${line}")
    if(NOT paragraph_open AND NOT MAN_DESCRIPTION STREQUAL "")
      string(APPEND MAN_DESCRIPTION ".PP\n")
    endif()
    string(APPEND MAN_DESCRIPTION "${text}\n")
    set(paragraph_open TRUE)
    set(option_open FALSE)
    set(synopsis_open FALSE)
  endif()
endforeach()

if(MAN_SYNOPSIS STREQUAL "" OR MAN_OPTIONS STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help has no \"Usage:\" line or no option lines")
endif()
foreach(var MAN_SYNOPSIS MAN_DESCRIPTION MAN_OPTIONS)
  string(REPLACE "@SEMI@" ";" ${var} "${${var}}")
  string(REPLACE "@LB@" "[" ${var} "${${var}}")
  string(REPLACE "@RB@" "]" ${var} "${${var}}")
  string(REGEX REPLACE "\n$" "" ${var} "${${var}}")
endforeach()

# The description's paragraphs from --help follow the template's own.
if(NOT MAN_DESCRIPTION STREQUAL "")
  string(PREPEND MAN_DESCRIPTION ".PP\n")
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
# An empty placeholder leaves a blank line, which roff would print as one.
file(READ ${OUTPUT} page)
string(REGEX REPLACE "\n\n+" "\n" page "${page}")
file(WRITE ${OUTPUT} "${page}")
execute_process(COMMAND gzip -9n -c ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUTPUT}")
endif()
