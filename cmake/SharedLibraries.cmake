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
