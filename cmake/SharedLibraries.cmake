# Code generation for the project's own shared libraries.
#
# Nothing is meant to interpose on the functions a library exports, so calls
# between them inside the library may go straight to them and be inlined,
# instead of through the procedure linkage table. (Windows DLLs work that way
# already.)
add_library(project_shared_library INTERFACE)
if(NOT WIN32)
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fno-semantic-interposition ZYN_HAVE_NO_SEMANTIC_INTERPOSITION)
  if(ZYN_HAVE_NO_SEMANTIC_INTERPOSITION)
    target_compile_options(project_shared_library INTERFACE -fno-semantic-interposition)
  endif()
endif()

# zyn_describe_classes_in_full(TARGET): the target's debug information
# describes every class it uses in full, not only in the object file that
# holds the class's virtual table. A library that passes or derives from a
# class defined by the other one (the library's path element derives from the
# host's ZYNPathElement) would otherwise record that class as a bare
# declaration, and the ABI check, which reads the debug information, could not
# see a change of its layout. Only the debug information grows; the code is
# the same. GCC's option for it is unknown to clang, whose tools (clang-tidy)
# read the compile database: the option is added by a launcher, which the
# database does not record. Clang itself does it with -fstandalone-debug.
function(zyn_describe_classes_in_full target)
  if(WIN32)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The option's launcher first: it appends the option to what it runs,
    # the compiler cache's launcher and the compiler.
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      "${PROJECT_SOURCE_DIR}/cmake/compile-with-full-class-debug-info" ${ZYN_CXX_CACHE_LAUNCHER})
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fstandalone-debug)
  endif()
endfunction()
