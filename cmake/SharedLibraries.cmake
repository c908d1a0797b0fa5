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

# Debug information describes every class a library uses in full, not only in
# the object file that holds the class's virtual table. A library that passes
# or derives from a class defined by the other one (the library's path element
# derives from the host's ZYNPathElement) would otherwise record that class as
# a bare declaration, and the ABI check, which reads the debug information,
# could not see a change of its layout. Only the debug information grows; the
# code is the same.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(project_shared_library INTERFACE -femit-class-debug-always)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(project_shared_library INTERFACE -fstandalone-debug)
endif()
