# tests/docs/readme_output.cmake - runs the commands whose output the README shows and compares it with the README's blocks.
#
# Run as `cmake -DREADME=... -DNAVHOST=... [-DEMULATOR=...] -P readme_output.cmake`.
# A block to check follows a line `<!-- output of: COMMAND -->` and is fenced
# as ```text. COMMAND's first word is navhost, run as NAVHOST (under EMULATOR
# when given) with the rest as its arguments, split at spaces, in an
# environment without the host's variables. Each line of the block must be a
# line of the output, in order; a line `...` stands for one or more lines the
# README leaves out. Any other difference fails, naming the README's line and
# what the command printed there. A README without such a block fails too.
cmake_minimum_required(VERSION 3.25)

foreach(required IN ITEMS README NAVHOST)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "readme_output: ${required} is not set")
  endif()
endforeach()

# Lines as a CMake list: the list separator and brackets, which CMake lists
# treat specially, stand in as placeholders and are put back for
# messages.
function(zyn_lines text out_var)
  string(REPLACE ";" "{zyn-semicolon}" text "${text}")
  string(REPLACE "[" "{zyn-open}" text "${text}")
  string(REPLACE "]" "{zyn-close}" text "${text}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()
function(zyn_shown line out_var)
  string(REPLACE "{zyn-semicolon}" ";" line "${line}")
  string(REPLACE "{zyn-open}" "[" line "${line}")
  string(REPLACE "{zyn-close}" "]" line "${line}")
  set(${out_var} "${line}" PARENT_SCOPE)
endfunction()

file(READ "${README}" readme)
zyn_lines("${readme}" readme_lines)
list(LENGTH readme_lines readme_count)

set(blocks 0)
set(problems "")
set(index 0)
while(index LESS readme_count)
  list(GET readme_lines ${index} line)
  math(EXPR index "${index} + 1")
  if(NOT line MATCHES "^<!-- output of: (.*) -->$")
    continue()
  endif()
  set(command_text "${CMAKE_MATCH_1}")
  math(EXPR marker_line "${index}")
  list(GET readme_lines ${index} fence)
  if(NOT fence STREQUAL "```text")
    string(APPEND problems "README line ${marker_line}: the output of `${command_text}` is not "
      "followed by a ```text block\n")
    continue()
  endif()
  math(EXPR index "${index} + 1")
  set(expected "")
  set(expected_first ${index})
  while(index LESS readme_count)
    list(GET readme_lines ${index} line)
    if(line STREQUAL "```")
      break()
    endif()
    list(APPEND expected "${line}")
    math(EXPR index "${index} + 1")
  endwhile()
  math(EXPR blocks "${blocks} + 1")

  separate_arguments(command UNIX_COMMAND "${command_text}")
  list(POP_FRONT command program)
  if(NOT program STREQUAL "navhost")
    string(APPEND problems "README line ${marker_line}: `${command_text}` is no navhost command\n")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=ZYNHOST_RECORD --unset=ZYNHOST_TRACE
      --unset=ZYNHOST_SETTINGS_DIR --unset=ZYNHOST_LIST_SEPARATOR ${EMULATOR} "${NAVHOST}"
      ${command}
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  zyn_lines("${output}" got)
  list(LENGTH got got_count)
  list(LENGTH expected expected_count)

  # Walk both: a literal line must be the next output line; "..." skips to the
  # next output line (one or more further on) equal to the line after it.
  set(at 0)
  set(e 0)
  set(failed "")
  while(e LESS expected_count AND failed STREQUAL "")
    list(GET expected ${e} want)
    math(EXPR readme_line "${expected_first} + ${e} + 1")
    if(want STREQUAL "...")
      math(EXPR e "${e} + 1")
      if(e EQUAL expected_count)
        set(at ${got_count})
        break()
      endif()
      list(GET expected ${e} want)
      math(EXPR at "${at} + 1")
      set(found FALSE)
      while(at LESS got_count)
        list(GET got ${at} have)
        if(have STREQUAL want)
          set(found TRUE)
          break()
        endif()
        math(EXPR at "${at} + 1")
      endwhile()
      if(NOT found)
        zyn_shown("${want}" want)
        set(failed "README line ${readme_line}: `${want}` is not in what follows")
      endif()
    elseif(at LESS got_count)
      list(GET got ${at} have)
      if(NOT have STREQUAL want)
        zyn_shown("${want}" want)
        zyn_shown("${have}" have)
        string(CONCAT failed "README line ${readme_line}: the README shows\n  ${want}\n"
          "where `${command_text}` prints\n  ${have}")
      endif()
    else()
      zyn_shown("${want}" want)
      set(failed "README line ${readme_line}: `${want}` is past the end of the output")
    endif()
    math(EXPR at "${at} + 1")
    math(EXPR e "${e} + 1")
  endwhile()
  if(failed STREQUAL "" AND at LESS got_count)
    list(GET got ${at} have)
    zyn_shown("${have}" have)
    string(CONCAT failed "the README's block ends before `${command_text}` does, which goes on "
      "with\n  ${have}")
  endif()
  if(NOT failed STREQUAL "")
    string(APPEND problems "${failed}\nThe whole output of `${command_text}`:\n${output}\n")
  endif()
endwhile()

if(blocks EQUAL 0)
  string(APPEND problems "no block marked <!-- output of: ... --> in ${README}\n")
endif()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "readme_output: the README does not show what the commands print:\n"
    "${problems}")
endif()
message(STATUS "readme_output: ${blocks} block(s) agree with the commands' output")
