# tests/navhost/sweep_examples.cmake - the fault sweep over every example scenario, each file alone.
#
# cmake -DNAVHOST=... -DEXAMPLES=<examples folder> -DACCEPTED=<accepted outcomes> [-DJOBS=N]
#   -P sweep_examples.cmake
# Each example (a file of a folder too, swept on its own) runs through
# "navhost sweep --allocations" with the accepted outcomes; every case is a
# process of its own, bounded by --timeout and by the journal's bound, and the
# test by its ctest TIMEOUT. Fails when an example's sweep is not clean,
# printing its table.
if(NOT JOBS)
  set(JOBS 2)
endif()
file(GLOB_RECURSE scenarios "${EXAMPLES}/*.json")
list(SORT scenarios)
if(NOT scenarios)
  message(FATAL_ERROR "no scenario in ${EXAMPLES}")
endif()
set(failed "")
foreach(scenario IN LISTS scenarios)
  execute_process(COMMAND "${NAVHOST}" sweep "${scenario}" --allocations --accepted "${ACCEPTED}"
                          -j ${JOBS} --timeout 30
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCH "[^\n]*cases:[^\n]*" counts "${out}")
  message("${scenario}: ${counts}")
  if(NOT status EQUAL 0)
    message("${out}${err}")
    list(APPEND failed "${scenario}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the sweep is not clean: ${failed}")
endif()
