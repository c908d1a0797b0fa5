# tests/module/abi_planted_change.cmake - shows that the ABI check sees a layout change of a class the libraries pass.
#
# Run as `cmake -DSOURCE_DIR=... -DWORK=... -DGENERATOR=... -DCXX_COMPILER=...
# [-DMAKE_PROGRAM=...] -DABIDW=... -DABIDIFF=... -P abi_planted_change.cmake`.
# It copies the sources of the two shared libraries into WORK, adds a pointer
# member to ZYNPathElement there (the host defines the class; the library
# takes it by reference and derives its own path element from it), builds both
# libraries from the copy and runs the ABI check of each against the baselines
# of the tree. Both checks must fail and name the class: a check that passes,
# or that fails for another reason, fails this test. The tree itself is never
# touched.
cmake_minimum_required(VERSION 3.25)

foreach(required IN ITEMS SOURCE_DIR WORK GENERATOR CXX_COMPILER ABIDW ABIDIFF)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "abi_planted_change: ${required} is not set")
  endif()
endforeach()

set(copy "${WORK}/source")
set(build "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${copy}")
file(COPY "${SOURCE_DIR}/CMakeLists.txt" DESTINATION "${copy}")
foreach(folder IN ITEMS cmake host platform public internal settings navigation crosshighlight
                        filteredopen module)
  file(COPY "${SOURCE_DIR}/${folder}" DESTINATION "${copy}")
endforeach()

# The planted change: one pointer more at the front of every path.
set(header "${copy}/platform/path_element.h")
file(READ "${header}" text)
set(class_head "class ZYNHOST_API ZYNPathElement : public ZYNBaseUnknown {\n")
string(FIND "${text}" "${class_head}" at)
if(at LESS 0)
  message(FATAL_ERROR "abi_planted_change: no definition of ZYNPathElement in ${header}")
endif()
string(REPLACE "${class_head}" "${class_head} public:\n  void* planted = nullptr;\n\n" text
  "${text}")
file(WRITE "${header}" "${text}")

set(configure "${CMAKE_COMMAND}" -S "${copy}" -B "${build}" -G "${GENERATOR}"
  "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DZYN_BUILD_TESTS=OFF -DZYN_BUILD_TOOLS=OFF -DZYN_BUILD_API_REFERENCE=OFF)
if(MAKE_PROGRAM)
  list(APPEND configure "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
foreach(step IN ITEMS configure build)
  if(step STREQUAL "build")
    set(command "${CMAKE_COMMAND}" --build "${build}" --target ZYNImmQXRBaseServices ZYNHost)
  else()
    set(command ${configure})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "abi_planted_change: the copy's ${step} failed (${status}):\n${out}")
  endif()
endforeach()

foreach(library IN ITEMS ZYNImmQXRBaseServices ZYNHost)
  set(folder "${build}")
  if(library STREQUAL "ZYNHost")
    set(folder "${build}/host")
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DMODE=check "-DLIBRARY=${folder}/lib${library}.so"
      "-DBASELINE=${SOURCE_DIR}/tests/module/abi_baseline_${library}.xml"
      "-DABIDW=${ABIDW}" "-DABIDIFF=${ABIDIFF}" "-DSOURCE_DIR=${copy}"
      "-DSUPPRESSIONS=${SOURCE_DIR}/tests/module/abi_suppressions.txt"
      "-DWORK=${WORK}/abi/${library}" -P "${CMAKE_CURRENT_LIST_DIR}/abi_check.cmake"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    message(FATAL_ERROR "abi_planted_change: the check of ${library} passed a changed layout of "
      "ZYNPathElement:\n${out}")
  endif()
  if(NOT out MATCHES "incompatible"
     OR NOT out MATCHES "ZYNPathElement[^\n]*\n[^\n]*type size changed")
    message(FATAL_ERROR "abi_planted_change: the check of ${library} failed, but not on the "
      "size of ZYNPathElement:\n${out}")
  endif()
  message(STATUS "abi_planted_change: the check of ${library} sees the change")
endforeach()
file(REMOVE_RECURSE "${WORK}")
