# cmake/CompilerCache.cmake - compiles through ccache where it is installed.
#
# The default and memcheck presets build the same sources with the same
# flags into two folders; with the cache the second build takes the first's
# objects instead of compiling again. Paths under the source tree are hashed
# relative to it, and the build folder is left out of the hash, so that a
# second folder of one tree finds the first one's objects; the debug
# information of such an object then names the first folder as where it was
# compiled, which nothing reads. ZYN_COMPILER_CACHE=OFF, or a compiler
# launcher given on the command line, turns it off.
option(ZYN_COMPILER_CACHE "Compile through ccache when it is installed" ON)

set(ZYN_CXX_CACHE_LAUNCHER "")
if(ZYN_COMPILER_CACHE AND NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(ZYN_CCACHE ccache)
  if(ZYN_CCACHE)
    set(ZYN_CXX_CACHE_LAUNCHER
      "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=true
      "${ZYN_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ZYN_CXX_CACHE_LAUNCHER})
  endif()
endif()
