# tests/module/export_surface.cmake - checks what the library's binary exports against a list.
#
# Run as `cmake -DLIBRARY=... -DEXPECTED=... [-DLISTING=...] [-DSANITIZERS=...]
# -P export_surface.cmake`. It lists the exported symbols of LIBRARY, drops the
# few that the toolchain itself adds (a few more in a build with SANITIZERS),
# and compares the rest, as a sorted set of mangled names, with EXPECTED (one
# mangled name per line; blank lines and `#` lines are ignored). On a mismatch
# it prints every extra and every missing name, demangled beside it when
# c++filt is found, and fails. It says nothing about what an exported symbol
# does, only that it is there.
#
# LISTING chooses how the exports are read:
#   elf-dynamic  `nm -D --defined-only` on an ELF shared object (the default;
#                NM names the nm to use)
#   pe-exports   the name pointer table of a Windows DLL's export table, from
#                `objdump -p` (OBJDUMP names the objdump to use, the cross
#                binutils' x86_64-w64-mingw32-objdump for a mingw build)
# mingw mangles C++ names as Linux does, so one list serves both. Another binary
# format gets a function zyn_list_<LISTING>(library out) below that sets `out`
# to the exported names.
cmake_minimum_required(VERSION 3.25)

foreach(required IN ITEMS LIBRARY EXPECTED)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "export_surface: ${required} is not set")
  endif()
endforeach()
if(NOT DEFINED LISTING)
  set(LISTING elf-dynamic)
endif()

# Symbols that the linker adds to a shared object; none of them is ours to
# export or to withhold.
set(toolchain_symbols _init _fini __bss_start _edata _end)
set(toolchain_prefixes "")
if(NOT "${SANITIZERS}" STREQUAL "")
  # AddressSanitizer gives each exported global an ODR indicator; the
  # UndefinedBehaviorSanitizer's vptr check makes the library emit, with vague
  # linkage, the typeinfo of the platform classes it calls through. The build
  # without sanitizers still holds typeinfo to the list.
  list(APPEND toolchain_prefixes "__odr_asan." "_ZTI" "_ZTS")
endif()

function(zyn_list_elf-dynamic library out)
  if(NOT NM)
    find_program(NM NAMES nm REQUIRED)
  endif()
  execute_process(COMMAND "${NM}" -D --defined-only "${library}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "export_surface: ${NM} failed on ${library} (${status}): ${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    # "<address> <type> <name>"; an absolute symbol may come without address.
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^ ]+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(zyn_list_pe-exports library out)
  if(NOT OBJDUMP)
    find_program(OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
  endif()
  execute_process(COMMAND "${OBJDUMP}" -p "${library}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "export_surface: ${OBJDUMP} failed on ${library} (${status}): ${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(names "")
  set(in_table FALSE)
  foreach(line IN LISTS lines)
    # The table opens with "[Ordinal/Name Pointer] Table", one "[ N] name"
    # line per exported name follows, and a blank line closes it.
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
      continue()
    endif()
    if(NOT in_table)
      continue()
    endif()
    if(line MATCHES "^[ \t]*\\[ *[0-9]+\\] +([^ ]+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
      continue()
    endif()
    break()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(zyn_demangle names out)
  find_program(CXXFILT NAMES c++filt)
  set(lines "")
  foreach(name IN LISTS names)
    set(shown "${name}")
    if(CXXFILT)
      execute_process(COMMAND "${CXXFILT}" "${name}" OUTPUT_VARIABLE demangled
        OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
      if(status EQUAL 0 AND NOT demangled STREQUAL name)
        set(shown "${name}    ${demangled}")
      endif()
    endif()
    string(APPEND lines "  ${shown}\n")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# What may be exported.
if(NOT EXISTS "${EXPECTED}")
  message(FATAL_ERROR "export_surface: no list ${EXPECTED}")
endif()
file(STRINGS "${EXPECTED}" expected_lines)
set(expected "")
foreach(line IN LISTS expected_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  list(APPEND expected "${line}")
endforeach()
set(unique_expected ${expected})
list(REMOVE_DUPLICATES unique_expected)
list(LENGTH expected expected_count)
list(LENGTH unique_expected unique_count)
if(NOT expected_count EQUAL unique_count)
  message(FATAL_ERROR "export_surface: ${EXPECTED} names a symbol more than once")
endif()
list(SORT expected)

# What is exported.
if(NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "export_surface: no library ${LIBRARY}")
endif()
if(NOT COMMAND zyn_list_${LISTING})
  message(FATAL_ERROR "export_surface: unknown LISTING '${LISTING}'")
endif()
cmake_language(CALL zyn_list_${LISTING} "${LIBRARY}" listed)
set(exported "")
foreach(name IN LISTS listed)
  if(name IN_LIST toolchain_symbols)
    continue()
  endif()
  set(added_by_toolchain FALSE)
  if(name IN_LIST expected)
    list(APPEND exported "${name}")
    continue()
  endif()
  foreach(prefix IN LISTS toolchain_prefixes)
    string(FIND "${name}" "${prefix}" at)
    if(at EQUAL 0)
      set(added_by_toolchain TRUE)
    endif()
  endforeach()
  if(NOT added_by_toolchain)
    list(APPEND exported "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES exported)
list(SORT exported)
if(exported STREQUAL "")
  message(FATAL_ERROR "export_surface: ${LIBRARY} exports nothing; is LISTING right?")
endif()

set(extra ${exported})
if(NOT expected STREQUAL "")
  list(REMOVE_ITEM extra ${expected})
endif()
set(missing ${expected})
list(REMOVE_ITEM missing ${exported})
if(LISTING STREQUAL "pe-exports")
  # A mingw DLL exports an exported class's typeinfo (_ZTI) but not the name
  # string (_ZTS) that the typeinfo points to: the name is only reached
  # through it. A listed name string counts as there when its typeinfo is.
  set(unreached "")
  foreach(name IN LISTS missing)
    if(NOT name MATCHES "^_ZTS(.+)$")
      continue()
    endif()
    if("_ZTI${CMAKE_MATCH_1}" IN_LIST exported)
      list(APPEND unreached "${name}")
    endif()
  endforeach()
  if(NOT unreached STREQUAL "")
    list(REMOVE_ITEM missing ${unreached})
  endif()
endif()
list(LENGTH extra extra_count)
list(LENGTH missing missing_count)

if(extra_count GREATER 0 OR missing_count GREATER 0)
  set(report "export_surface: ${LIBRARY} does not export what ${EXPECTED} lists.\n")
  if(extra_count GREATER 0)
    zyn_demangle("${extra}" shown)
    string(APPEND report "Exported but not listed:\n${shown}")
  endif()
  if(missing_count GREATER 0)
    zyn_demangle("${missing}" shown)
    string(APPEND report "Listed but not exported:\n${shown}")
  endif()
  message(FATAL_ERROR "${report}")
endif()
list(LENGTH exported count)
message(STATUS "export_surface: ${count} exported symbols, as listed")
