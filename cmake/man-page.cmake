# Makes the manual page of tavrin-cli from its template and the usage that --help prints, so
# that the page's synopsis and options are the program's own, and compresses it for installing.

# The text as roff shows it literally: backslashes doubled, hyphens as \- (a minus, which man
# shows as the - that a user types), and a leading . or ' kept from reading as a request.
function(tavrin_roff_text out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An option's term in roff: the option in bold, a placeholder (a word in capitals) in italics.
function(tavrin_roff_term out term)
  string(REPLACE " " ";" words "${term}")
  set(result "")
  foreach(word IN LISTS words)
    tavrin_roff_text(word "${word}")
    if(word MATCHES "^[A-Z]+$")
      string(APPEND result " \\fI${word}\\fR")
    else()
      string(APPEND result " \\fB${word}\\fR")
    endif()
  endforeach()
  string(STRIP "${result}" result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Writes OUTPUT from TEMPLATE, whose @TAVRIN_CLI_SYNOPSIS@ and @TAVRIN_CLI_OPTIONS@ are made from
# USAGE: its "usage: tavrin-cli ..." lines, then one entry per line that starts with two blanks
# and an option, the term parted from its text by two blanks or more, and continued by lines
# of blanks and text, up to the "exit codes:" line, which the page's own EXIT STATUS section
# says in full. Then OUTPUT.gz beside it, compressed without a name or time in it.
function(tavrin_man_page usage template output)
  file(STRINGS "${usage}" lines)
  set(synopsis "")
  set(options "")
  set(in_options FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^exit codes:")
      break()
    elseif(line MATCHES "^usage: tavrin-cli (.*)$")
      set(synopsis "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  (-[^ ]+( [^ ]+)?)  +(.*)$")
      tavrin_roff_term(term "${CMAKE_MATCH_1}")
      tavrin_roff_text(text "${CMAKE_MATCH_3}")
      string(APPEND options ".TP\n${term}\n${text}\n")
      set(in_options TRUE)
    elseif(line MATCHES "^   +(.*)$")
      tavrin_roff_text(text "${CMAKE_MATCH_1}")
      if(in_options)
        string(APPEND options "${text}\n")
      else()
        string(APPEND synopsis " ${CMAKE_MATCH_1}")
      endif()
    else()
      message(FATAL_ERROR "${usage}: a line that is no part of the usage: ${line}")
    endif()
  endforeach()
  tavrin_roff_text(synopsis "${synopsis}")
  set(TAVRIN_CLI_SYNOPSIS ".B tavrin\\-cli\n${synopsis}")
  string(STRIP "${options}" TAVRIN_CLI_OPTIONS)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${usage}")
  configure_file("${template}" "${output}" @ONLY)
  execute_process(COMMAND gzip -9nc "${output}" OUTPUT_FILE "${output}.gz" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot compress ${output}: ${status}")
  endif()
endfunction()
