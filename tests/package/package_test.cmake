# tests/package/package_test.cmake - installs the build into a prefix and builds a consumer against it.
#
# Run by ctest as `cmake -D... -P package_test.cmake` with:
#   BUILD_DIR        the project's build folder, installed with `cmake --install`
#   PREFIX           the install prefix, emptied first (and PREFIX-components,
#                    where each component is installed alone)
#   CONSUMER_SOURCE  tests/package/consumer
#   CONSUMER_BINARY  the consumer's build folder, emptied first
#   GENERATOR, MAKE_PROGRAM, CXX_COMPILER, BUILD_TYPE  as the project was configured
#   CONSUMER_OPTIONS the libraries' sanitizer flags, separated by `|`
#   OBJDUMP          reads the installed libraries' SONAME (ELF systems)
#   WITH_TOOLS       1 when navhost is built (and so installed), else 0
# and, for a cross build, TOOLCHAIN_FILE (the consumer is configured with it
# too), EMULATOR (what runs the consumer; the installed DLLs are found through
# WINEPATH, from the prefix's bin folder) and GTEST_SOURCE_DIR (GoogleTest's
# sources, which the consumer builds itself).
# It fails when the install, the consumer's configure or build, or the
# consumer's runs fail, when the package was found anywhere but in PREFIX, when
# a host-internal header was installed, when an installed file belongs to no
# component or to the wrong one, when the version file accepts another minor
# version, when a library's SONAME does not carry major and minor, when the
# installed navhost cannot run its default scenario or gives another version
# than the package's, when the installed
# fixture lets a leaking test pass or reports it anywhere but at the test's own
# line, when the pkg-config files are missing or the program built through
# them fails, or when find_package takes a component the package does not
# have without naming it and the package's components, or when the consumer's
# ctest does not run its folder of scenarios (registered through the package's
# zyn_add_navhost_scenarios) through the installed navhost, one test each, with
# the one that fails failing. It checks nothing of the libraries'
# behaviour beyond the few calls the consumers make.
cmake_minimum_required(VERSION 3.25)

foreach(required IN ITEMS BUILD_DIR PREFIX CONSUMER_SOURCE CONSUMER_BINARY GENERATOR CXX_COMPILER)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "package_test: ${required} is not set")
  endif()
endforeach()

function(zyn_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "package_test: ${what} failed (${status}):\n${out}")
  endif()
  set(zyn_output "${out}" PARENT_SCOPE)
endfunction()

# The files under `root`, relative to it, sorted.
function(zyn_installed_files root out_var)
  file(GLOB_RECURSE files RELATIVE "${root}" LIST_DIRECTORIES false "${root}/*")
  list(SORT files)
  set(${out_var} "${files}" PARENT_SCOPE)
endfunction()

set(components_root "${PREFIX}-components")
# The consumer's scenarios are copied, so that one can be added to them later.
set(scenario_dir "${CONSUMER_BINARY}-scenarios")
file(REMOVE_RECURSE "${PREFIX}" "${components_root}" "${CONSUMER_BINARY}" "${scenario_dir}")
file(COPY "${CONSUMER_SOURCE}/scenarios/" DESTINATION "${scenario_dir}")
zyn_run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
zyn_installed_files("${PREFIX}" installed)

# Each component alone: the shared libraries at run time, navhost, and the rest
# for development; together exactly the whole install, and nothing outside them.
set(runtime_name "^(lib)?(ZYNHost|ZYNImmQXRBaseServices)(\\.so\\.[0-9.]+|\\.dll)$")
set(tools_name "^(navhost(\\.exe)?|ZYNImmQXRBaseServicesToolsTargets(-[a-z]+)?\\.cmake)$")
set(by_components "")
foreach(component IN ITEMS Runtime Development Tools Unspecified)
  zyn_run("installing the ${component} component" "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
    --prefix "${components_root}/${component}" --component ${component})
  zyn_installed_files("${components_root}/${component}" files)
  if(component STREQUAL "Unspecified" AND files)
    message(FATAL_ERROR "package_test: files installed in no component: ${files}")
  endif()
  if(NOT component STREQUAL "Unspecified" AND NOT files
     AND NOT (component STREQUAL "Tools" AND NOT WITH_TOOLS))
    message(FATAL_ERROR "package_test: the ${component} component installs nothing")
  endif()
  foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    set(expected Development)
    if(name MATCHES "${runtime_name}")
      set(expected Runtime)
    elseif(name MATCHES "${tools_name}")
      set(expected Tools)
    endif()
    if(NOT component STREQUAL expected)
      message(FATAL_ERROR "package_test: ${file} is in the ${component} component, not in ${expected}")
    endif()
  endforeach()
  list(APPEND by_components ${files})
endforeach()
list(SORT by_components)
if(NOT by_components STREQUAL installed)
  message(FATAL_ERROR "package_test: the components install\n  ${by_components}\nbut the whole install is\n  ${installed}")
endif()

# The version file accepts the installed major.minor only.
file(GLOB version_file "${PREFIX}/*/cmake/ZYNImmQXRBaseServices/ZYNImmQXRBaseServicesConfigVersion.cmake")
if(NOT version_file)
  message(FATAL_ERROR "package_test: no version file installed")
endif()
function(zyn_accepts wanted out_var)
  string(REPLACE "." ";" parts "${wanted}")
  list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
  list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
  set(PACKAGE_FIND_VERSION "${wanted}")
  set(CMAKE_SIZEOF_VOID_P 8)
  include("${version_file}")
  set(${out_var} "${PACKAGE_VERSION_COMPATIBLE}" PARENT_SCOPE)
  set(zyn_package_version "${PACKAGE_VERSION}" PARENT_SCOPE)
endfunction()
zyn_accepts(0.0 ignored)
string(REPLACE "." ";" version_parts "${zyn_package_version}")
list(GET version_parts 0 major)
list(GET version_parts 1 minor)
math(EXPR next_minor "${minor} + 1")
math(EXPR next_major "${major} + 1")
set(version_cases "${major}.${minor}=TRUE" "${major}.${minor}.0=TRUE"
  "${major}.${next_minor}=FALSE" "${next_major}.${minor}=FALSE")
if(minor GREATER 0)
  math(EXPR previous_minor "${minor} - 1")
  list(APPEND version_cases "${major}.${previous_minor}=FALSE")
endif()
foreach(case IN LISTS version_cases)
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 wanted)
  list(GET case 1 expected)
  zyn_accepts(${wanted} accepted)
  if(NOT accepted STREQUAL expected)
    message(FATAL_ERROR "package_test: version ${zyn_package_version} answers ${accepted} to a request for ${wanted}, not ${expected}")
  endif()
endforeach()

# A shared library's SONAME carries major and minor: 0.1 and 0.2 may differ.
foreach(library IN ITEMS ZYNHost ZYNImmQXRBaseServices)
  file(GLOB link_name "${PREFIX}/*/lib${library}.so")
  if(NOT link_name OR NOT OBJDUMP)
    continue()
  endif()
  zyn_run("reading the dynamic section of lib${library}.so" "${OBJDUMP}" -p "${link_name}")
  if(NOT zyn_output MATCHES "SONAME +lib${library}\\.so\\.${major}\\.${minor}\n")
    message(FATAL_ERROR "package_test: lib${library}.so has no SONAME lib${library}.so.${major}.${minor}:\n${zyn_output}")
  endif()
endforeach()

# The installed navhost runs from the prefix, finding the installed libraries.
if(WITH_TOOLS)
  zyn_run("running the installed navhost" "${CMAKE_COMMAND}" -E env
    --unset=ZYNHOST_RECORD --unset=ZYNHOST_TRACE --unset=ZYNHOST_SETTINGS_DIR
    ${EMULATOR} "${PREFIX}/bin/navhost${EXECUTABLE_SUFFIX}")
  if(NOT zyn_output MATCHES "navhost: ok")
    message(FATAL_ERROR "package_test: the installed navhost did not end with ok:\n${zyn_output}")
  endif()
  zyn_run("asking the installed navhost its version" ${EMULATOR}
    "${PREFIX}/bin/navhost${EXECUTABLE_SUFFIX}" --version)
  # The version is navhost's one line on standard output; under an emulator
  # or valgrind, their own lines come with it.
  string(REGEX MATCH "(^|\n)navhost [^\n]*" navhost_version "${zyn_output}")
  string(STRIP "${navhost_version}" navhost_version)
  if(NOT navhost_version STREQUAL "navhost ${zyn_package_version}")
    message(FATAL_ERROR "package_test: the installed navhost says \"${navhost_version}\", the "
      "package's version is ${zyn_package_version}")
  endif()
endif()

# The API reference is installed with the development files when it was built.
if(EXISTS "${BUILD_DIR}/api-reference/html/index.html")
  file(GLOB reference "${components_root}/Development/share/doc/ZYNImmQXRBaseServices/api/index.html")
  if(NOT reference)
    message(FATAL_ERROR "package_test: the API reference is not installed with the Development component")
  endif()
endif()

# Only the host's public control headers may be installed from host/.
file(GLOB_RECURSE installed_host RELATIVE "${PREFIX}" "${PREFIX}/*/ZYNImmQXRBaseServices/host/*")
foreach(header IN LISTS installed_host)
  string(REGEX REPLACE "^.*/ZYNImmQXRBaseServices/host/" "" name "${header}")
  if(NOT name MATCHES "^(control/control\\.h|object_model/host_export\\.h|(frame|structure|session)/[a-z]+_scene\\.h)$")
    message(FATAL_ERROR "package_test: a host-internal file was installed: ${header}")
  endif()
endforeach()

set(configure "${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE}" -B "${CONSUMER_BINARY}"
  -G "${GENERATOR}"
  "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
  "-DCMAKE_PREFIX_PATH=${PREFIX}"
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
  "-DZYN_CONSUMER_OPTIONS=${CONSUMER_OPTIONS}"
  "-DZYN_SCENARIO_DIR=${scenario_dir}" "-DZYN_EXPECT_NAVHOST=${WITH_TOOLS}")
if(GTEST_SOURCE_DIR)
  list(APPEND configure "-DZYN_GTEST_SOURCE_DIR=${GTEST_SOURCE_DIR}")
endif()
if(MAKE_PROGRAM)
  list(APPEND configure "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(TOOLCHAIN_FILE)
  # A cross toolchain finds packages under its root paths only: the prefix is one.
  list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}" "-DCMAKE_FIND_ROOT_PATH=${PREFIX}")
endif()
zyn_run("configuring the consumer" ${configure})

# The package must come from the prefix, not from the build tree or the system.
file(STRINGS "${CONSUMER_BINARY}/CMakeCache.txt" found_dir
  REGEX "^ZYNImmQXRBaseServices_DIR:PATH=")
string(REGEX REPLACE "^[^=]*=" "" found_dir "${found_dir}")
file(REAL_PATH "${found_dir}" found_dir)
file(REAL_PATH "${PREFIX}" real_prefix)
string(FIND "${found_dir}/" "${real_prefix}/" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "package_test: the package was found in ${found_dir}, not under ${PREFIX}")
endif()

zyn_run("building the consumer" "${CMAKE_COMMAND}" --build "${CONSUMER_BINARY}")

# A component the package does not have, or an install component asked of
# find_package, is refused by name, with the package's components listed.
set(components_binary "${CONSUMER_BINARY}-components")
foreach(case IN ITEMS "Bogus=there is no component Bogus"
                      "Development=Development is an install component")
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 component)
  list(GET case 1 expected)
  file(REMOVE_RECURSE "${components_binary}")
  set(components_configure ${configure})
  list(TRANSFORM components_configure REPLACE "^${CONSUMER_SOURCE}$"
    "${CMAKE_CURRENT_LIST_DIR}/components")
  list(TRANSFORM components_configure REPLACE "^${CONSUMER_BINARY}$" "${components_binary}")
  execute_process(COMMAND ${components_configure} "-DZYN_COMPONENTS=${component}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(status EQUAL 0 OR NOT flat MATCHES "${expected}"
     OR NOT flat MATCHES "the package's components are: TestSupport")
    message(FATAL_ERROR "package_test: find_package with the component ${component} did not "
      "say \"${expected}\" and list the package's components (${status}):\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${components_binary}")

# The consumer's scenarios, registered through zyn_add_navhost_scenarios: one
# test each, named by its path under the folder and labelled, run by the
# installed navhost; the failing one is seen failing with navhost's report,
# and a scenario added after the consumer was configured is found by the next
# ctest, as tests are that gtest_discover_tests finds.
if(WITH_TOOLS)
  set(ctest "${CMAKE_COMMAND}" -E env --unset=ZYNHOST_RECORD --unset=ZYNHOST_TRACE
    --unset=ZYNHOST_SETTINGS_DIR "${CMAKE_CTEST_COMMAND}" --test-dir "${CONSUMER_BINARY}")
  execute_process(COMMAND ${ctest} -L navhost-scenario --output-on-failure
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0
     OR NOT out MATCHES "scenario/passes\\.json [.]* +Passed"
     OR NOT out MATCHES "scenario/more/fails\\.json [.]*\\*+Failed"
     OR NOT out MATCHES "fails\\.json:4:[0-9]+: at /steps/0/expect/active: active: expected false, got true"
     OR NOT out MATCHES "50% tests passed, 1 tests failed out of 2")
    message(FATAL_ERROR "package_test: the consumer's ctest did not pass passes.json and fail "
      "more/fails.json at its expectation (${status}):\n${out}")
  endif()
  file(COPY_FILE "${scenario_dir}/passes.json" "${scenario_dir}/more/added.json")
  zyn_run("listing the consumer's scenario tests" ${ctest} -N -L consumer)
  if(NOT zyn_output MATCHES "scenario/more/added\\.json"
     OR NOT zyn_output MATCHES "Total Tests: 3")
    message(FATAL_ERROR "package_test: a scenario added to the folder is not among the "
      "consumer's tests:\n${zyn_output}")
  endif()
endif()

set(settings_dir "${CONSUMER_BINARY}/settings")
file(MAKE_DIRECTORY "${settings_dir}")
set(run_environment "")
if(EMULATOR)
  list(APPEND run_environment "WINEPATH=${PREFIX}/bin")
endif()
zyn_run("running the consumer" "${CMAKE_COMMAND}" -E env
  --unset=ZYNHOST_RECORD --unset=ZYNHOST_TRACE "ZYNHOST_SETTINGS_DIR=${settings_dir}"
  ${run_environment} ${EMULATOR} "${CONSUMER_BINARY}/package_consumer${EXECUTABLE_SUFFIX}")
message(STATUS "${zyn_output}")
if(EXISTS "${CONSUMER_BINARY}/package_consumer_pkgconfig${EXECUTABLE_SUFFIX}")
  zyn_run("running the consumer built through pkg-config" "${CMAKE_COMMAND}" -E env
    --unset=ZYNHOST_RECORD --unset=ZYNHOST_TRACE "ZYNHOST_SETTINGS_DIR=${settings_dir}"
    "${CONSUMER_BINARY}/package_consumer_pkgconfig${EXECUTABLE_SUFFIX}")
elseif(NOT TOOLCHAIN_FILE)
  message(FATAL_ERROR "package_test: the consumer built nothing through pkg-config")
endif()

# The installed fixture and its helpers: their tests pass (ConsumerTest uses
# the helpers as a consumer would), and each test of FixtureCatches,
# which leaves something behind, fails at its own TEST_F line in the
# consumer's file, never in the fixture's, naming what it left.
set(fixture_test ${run_environment} ${EMULATOR}
  "${CONSUMER_BINARY}/package_fixture_test${EXECUTABLE_SUFFIX}")
zyn_run("running the fixture's tests" "${CMAKE_COMMAND}" -E env ${fixture_test}
  --gtest_filter=FixtureTest.*:ConsumerTest.*)
file(READ "${CONSUMER_SOURCE}/fixture_test.cpp" fixture_source)
foreach(case IN ITEMS "ALeftBSTR=BSTR\\(s\\) not freed"
                      "ALeftSettingsObject=current settings object")
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 expected)
  string(FIND "${fixture_source}" "\nTEST_F(FixtureCatches, ${name})" at)
  if(at LESS 0)
    message(FATAL_ERROR "package_test: no TEST_F(FixtureCatches, ${name}) in fixture_test.cpp")
  endif()
  string(SUBSTRING "${fixture_source}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines line)
  math(EXPR line "${line} + 2")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${fixture_test}
    --gtest_filter=FixtureCatches.${name}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "leak check: " OR NOT out MATCHES "${expected}")
    message(FATAL_ERROR "package_test: the fixture let FixtureCatches.${name} pass, or did not "
      "say what it left (${status}):\n${out}")
  endif()
  if(NOT out MATCHES "fixture_test\\.cpp[:(]${line}\\)?:? " OR out MATCHES "host_test\\.cpp")
    message(FATAL_ERROR "package_test: the fixture did not report FixtureCatches.${name} at "
      "fixture_test.cpp line ${line}:\n${out}")
  endif()
endforeach()
