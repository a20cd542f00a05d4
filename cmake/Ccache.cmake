# JUCE dominates a fresh build; ccache keeps rebuilds of clean clones cheap. The base dir makes
# cache entries independent of where the clone lives.
find_program(EMBERWICK_CCACHE ccache)
if(EMBERWICK_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(_launcher "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR};CCACHE_NOHASHDIR=1;${EMBERWICK_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER "${_launcher}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${_launcher}")
endif()
