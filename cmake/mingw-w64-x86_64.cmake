# cmake/mingw-w64-x86_64.cmake - toolchain for 64-bit Windows with Debian's mingw-w64 cross compiler.
#
# Pass it by absolute path (`-DCMAKE_TOOLCHAIN_FILE=...`, as the `windows`
# preset does). It selects the posix thread model of the compilers
# (`g++-mingw-w64-x86-64-posix`, `gcc-mingw-w64-x86-64-posix`), so that
# std::thread and std::mutex work, links the C and C++ runtimes and winpthread
# statically into every DLL and executable (they then import only system DLLs
# and each other), and runs what the build or ctest executes through wine.
# Libraries, headers and packages are looked up under the cross sysroot, and
# under any folder given in CMAKE_FIND_ROOT_PATH on the command line (an
# install prefix of a cross-built project, say); programs on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZYN_MINGW_TRIPLET x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ZYN_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZYN_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZYN_MINGW_TRIPLET}-windres)
find_program(CMAKE_AR NAMES ${ZYN_MINGW_TRIPLET}-gcc-ar-posix ${ZYN_MINGW_TRIPLET}-ar)
find_program(CMAKE_RANLIB NAMES ${ZYN_MINGW_TRIPLET}-gcc-ranlib-posix ${ZYN_MINGW_TRIPLET}-ranlib)
find_program(CMAKE_OBJDUMP NAMES ${ZYN_MINGW_TRIPLET}-objdump)
find_program(CMAKE_NM NAMES ${ZYN_MINGW_TRIPLET}-nm)

# Debian has no wine64 command: wine itself picks the 64-bit loader.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)

# -static: -static-libgcc -static-libstdc++ alone still leave
# libwinpthread-1.dll to be found at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZYN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
