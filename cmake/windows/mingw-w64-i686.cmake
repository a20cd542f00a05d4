# Cross-compiling for 32-bit Windows (x86) with Debian's MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(EMBERWICK_MINGW_TRIPLE i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
# The DSP uses SSE intrinsics and must compute as the 64-bit builds do: SSE2 arithmetic, not the
# x87 unit. Hosts built with other compilers keep the stack 4-byte aligned only, so every function
# realigns it for the 16-byte SSE spills.
set(_cpu "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_C_FLAGS_INIT "${_cpu}")
set(CMAKE_CXX_FLAGS_INIT "${_cpu}")
