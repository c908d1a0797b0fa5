# cmake/ZYNImmQXRBaseServicesScenarios.cmake - navhost scenarios as ctest tests.
#
# zyn_add_navhost_scenarios(DIRECTORY dir
#                           [LABELS label...]
#                           [TEST_PREFIX prefix]
#                           [EXTRA_ARGS arg...]
#                           [PROPERTIES name value...])
#
# Registers every scenario (*.json) under `dir` as a ctest test of its own that
# runs `navhost run FILE EXTRA_ARGS...` through the imported target
# ZYNImmQXRBaseServices::navhost: a test passes when navhost exits 0, and fails
# on a mismatch, a leak or a bad scenario. Each test is named by the file's
# path relative to `dir` (`highlight/two-axles.json`), after `prefix`, and
# carries the labels (`ctest -L label`) and the properties given.
#
# As gtest_discover_tests does for a GoogleTest program, the tests are found
# when ctest runs, not when the project is configured: a scenario added to or
# removed from the folder is seen by the next ctest without configuring again.
# A folder that holds no scenario then gives one failing test,
# `prefix<folder name>.no-scenarios`, so that a suite never passes empty.
# A relative `dir` is taken from the current source folder. When the project
# is cross-compiled, each run goes through CMAKE_CROSSCOMPILING_EMULATOR.
include_guard(GLOBAL)

function(zyn_add_navhost_scenarios)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DIRECTORY;TEST_PREFIX" "LABELS;EXTRA_ARGS;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zyn_add_navhost_scenarios: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_DIRECTORY)
    message(FATAL_ERROR "zyn_add_navhost_scenarios: DIRECTORY names the folder of scenarios")
  endif()
  if(NOT TARGET ZYNImmQXRBaseServices::navhost)
    message(FATAL_ERROR "zyn_add_navhost_scenarios: there is no target ZYNImmQXRBaseServices::navhost: "
      "the package was installed without navhost (its Tools install component)")
  endif()
  get_filename_component(directory "${arg_DIRECTORY}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${directory}")
    message(FATAL_ERROR "zyn_add_navhost_scenarios: ${arg_DIRECTORY} is not a folder")
  endif()
  list(LENGTH arg_PROPERTIES property_count)
  math(EXPR odd "${property_count} % 2")
  if(odd)
    message(FATAL_ERROR "zyn_add_navhost_scenarios: PROPERTIES takes pairs of a name and a value")
  endif()

  # Each call writes a script of its own, which ctest includes when it reads
  # this folder's tests; it globs the folder then.
  get_property(count DIRECTORY PROPERTY ZYN_NAVHOST_SCENARIO_SETS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(DIRECTORY PROPERTY ZYN_NAVHOST_SCENARIO_SETS ${count})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/zyn_navhost_scenarios_${count}.cmake")

  # The values pass as bracket arguments, so that no character of a label, a
  # folder or an argument is read as CMake syntax by ctest.
  set(quoted_properties "")
  if(arg_LABELS)
    string(APPEND quoted_properties " LABELS [==[${arg_LABELS}]==]")
  endif()
  foreach(item IN LISTS arg_PROPERTIES)
    string(APPEND quoted_properties " [==[${item}]==]")
  endforeach()
  set(quoted_arguments "")
  foreach(item IN LISTS arg_EXTRA_ARGS)
    string(APPEND quoted_arguments " [==[${item}]==]")
  endforeach()
  set(emulator "")
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    foreach(item IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
      string(APPEND emulator "[==[${item}]==] ")
    endforeach()
  endif()
  get_filename_component(folder_name "${directory}" NAME)
  set(set_properties "")
  if(quoted_properties)
    set(set_properties "set_tests_properties(\"\${zyn_name}\" PROPERTIES${quoted_properties})")
  endif()

  # A multi-config generator has a navhost per configuration: one script each,
  # and one that includes the script of the configuration ctest was given.
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(generated "${script}")
  if(multi_config)
    string(REGEX REPLACE "\\.cmake$" "_$<CONFIG>.cmake" generated "${script}")
    string(REGEX REPLACE "\\.cmake$" "_" script_stem "${script}")
    file(WRITE "${script}"
      "string(CONCAT zyn_script [==[${script_stem}]==] \"\${CTEST_CONFIGURATION_TYPE}.cmake\")\n"
      "include(\"\${zyn_script}\" OPTIONAL RESULT_VARIABLE zyn_found)\n"
      "if(NOT zyn_found)\n"
      "  add_test([==[${arg_TEST_PREFIX}${folder_name}.no-configuration]==] [==[${CMAKE_COMMAND}]==] -E false)\n"
      "endif()\n")
  endif()
  file(GENERATE OUTPUT "${generated}" CONTENT "\
# The navhost scenarios under ${directory}, found when ctest runs.
set(zyn_directory [==[${directory}]==])
file(GLOB_RECURSE zyn_scenarios LIST_DIRECTORIES false RELATIVE \"\${zyn_directory}\"
  \"\${zyn_directory}/*.json\")
list(SORT zyn_scenarios)
if(NOT zyn_scenarios)
  set(zyn_name [==[${arg_TEST_PREFIX}${folder_name}.no-scenarios]==])
  add_test(\"\${zyn_name}\" [==[${CMAKE_COMMAND}]==] -E false)
  ${set_properties}
endif()
foreach(zyn_scenario IN LISTS zyn_scenarios)
  string(CONCAT zyn_name [==[${arg_TEST_PREFIX}]==] \"\${zyn_scenario}\")
  add_test(\"\${zyn_name}\" ${emulator}[==[$<TARGET_FILE:ZYNImmQXRBaseServices::navhost>]==] run
    \"\${zyn_directory}/\${zyn_scenario}\"${quoted_arguments})
  ${set_properties}
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
