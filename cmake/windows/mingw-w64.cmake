# What both Windows toolchain files share: Debian's MinGW-w64 (posix threads) for the triple and
# processor they set.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${EMBERWICK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EMBERWICK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${EMBERWICK_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${EMBERWICK_MINGW_TRIPLE} ${EMBERWICK_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# Everything static: the plug-in needs no MinGW DLLs beside it.
set(_static "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_static}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_static}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_static}")
