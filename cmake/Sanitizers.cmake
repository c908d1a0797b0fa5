# Sanitizer flags for every target of the build, chosen by ZYN_SANITIZERS.
# "fuzzer" instruments every target for libFuzzer's coverage (under address
# and undefined-behaviour checks); only the fuzz targets link libFuzzer itself.
add_library(project_sanitizers INTERFACE)
if(ZYN_SANITIZERS STREQUAL "address")
  set(_zyn_san -fsanitize=address,undefined,leak -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(ZYN_SANITIZERS STREQUAL "fuzzer")
  set(_zyn_san -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
elseif(ZYN_SANITIZERS STREQUAL "thread")
  set(_zyn_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT ZYN_SANITIZERS STREQUAL "")
  message(FATAL_ERROR "ZYN_SANITIZERS: unknown value '${ZYN_SANITIZERS}'")
endif()
if(_zyn_san)
  target_compile_options(project_sanitizers INTERFACE ${_zyn_san})
  target_link_options(project_sanitizers INTERFACE ${_zyn_san})
endif()
