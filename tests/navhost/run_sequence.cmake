# tests/navhost/run_sequence.cmake - runs the scenarios of one example folder in order, sharing one settings folder.
#
# cmake -DNAVHOST=... -DSEQUENCE=<folder of *.json> -DWORK=<settings folder> [-DEMULATOR=...]
#   -P run_sequence.cmake
# (EMULATOR runs navhost in a cross build, as ctest runs test programs there.)
# The settings folder starts empty; each scenario runs in a process of its own
# with --settings-dir, so that a later one reads what an earlier one saved.
# Fails at the first scenario whose run does not exit 0.
file(REMOVE_RECURSE "${WORK}")
file(GLOB scenarios "${SEQUENCE}/*.json")
list(SORT scenarios)
if(NOT scenarios)
  message(FATAL_ERROR "no scenario in ${SEQUENCE}")
endif()
foreach(scenario IN LISTS scenarios)
  execute_process(COMMAND ${EMULATOR} "${NAVHOST}" run "${scenario}" --settings-dir "${WORK}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${scenario}: navhost exited with ${status}")
  endif()
endforeach()
