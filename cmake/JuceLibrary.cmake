# JUCE is compiled once into `emberwick_juce`, which the tests, benchmarks and tools link.
# The subsystem libraries see only `emberwick_juce_headers` (include path and the module
# configuration), so a test executable and the plug-in each link exactly one copy of JUCE.

set(EMBERWICK_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
    juce_audio_processors juce_audio_devices juce_audio_utils juce_dsp
    juce_graphics juce_gui_basics juce_gui_extra)

# Every compile of JUCE (here and in the plug-in) must see the same configuration.
# The convolutions (dsp/PartitionedConvolution) run their transforms on FFTW (single precision,
# linked statically so the bundles need no extra library): Debian's libfftw3-dev on Linux, a
# static build from Debian's source package for the Windows cross-build
# (scripts/build-windows-deps.sh). On Linux JUCE's own FFT class uses it too; the plug-in itself
# has no user of that class, and in the Windows link JUCE's references would come after FFTW.
set(EMBERWICK_JUCE_CONFIG
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)
# JACK on Linux: JUCE loads libjack when it looks for devices, so the Standalone still starts
# where JACK is not installed (the headers come from libjack-jackd2-dev).
if(NOT WIN32)
    list(APPEND EMBERWICK_JUCE_CONFIG JUCE_DSP_USE_STATIC_FFTW=1 JUCE_JACK=1)
endif()

get_target_property(EMBERWICK_JUCE_MODULE_PATH juce::juce_core INTERFACE_JUCE_MODULE_PATH)
include(cmake/JucePatches.cmake)

# Debian's JUCE carries no zlib, libpng or libjpeg of its own: on Linux it links the system's;
# the Windows cross-build links static copies built by scripts/build-windows-deps.sh.
add_library(emberwick_image_libs INTERFACE)
if(WIN32)
    set(EMBERWICK_WINDOWS_DEPS "" CACHE PATH "Prefix of the static libraries for the Windows build")
    target_include_directories(emberwick_image_libs INTERFACE "${EMBERWICK_WINDOWS_DEPS}/include")
    target_link_libraries(emberwick_image_libs INTERFACE
        "${EMBERWICK_WINDOWS_DEPS}/lib/libpng16.a" "${EMBERWICK_WINDOWS_DEPS}/lib/libjpeg.a" z)
    set_source_files_properties("${EMBERWICK_JUCE_MODULE_PATH}/juce_graphics/juce_graphics.cpp"
        DIRECTORY "${CMAKE_SOURCE_DIR}"
        PROPERTIES COMPILE_OPTIONS "-include;${CMAKE_SOURCE_DIR}/cmake/windows/jpeg_boolean.h")
else()
    target_link_libraries(emberwick_image_libs INTERFACE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

add_library(emberwick_juce_headers INTERFACE)
target_include_directories(emberwick_juce_headers SYSTEM INTERFACE "${EMBERWICK_JUCE_MODULE_PATH}")
target_compile_definitions(emberwick_juce_headers INTERFACE
    ${EMBERWICK_JUCE_CONFIG}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<$<PLATFORM_ID:Linux>:LINUX=1>
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
if(WIN32)
    target_include_directories(emberwick_juce_headers SYSTEM INTERFACE "${EMBERWICK_WINDOWS_DEPS}/include")
    set(EMBERWICK_FFTW3F "${EMBERWICK_WINDOWS_DEPS}/lib/libfftw3f.a")
    # musl's exp/log/pow/trigonometric functions, ahead of MinGW-w64's x87 ones on every link
    # line (scripts/build-windows-deps.sh says why).
    target_link_libraries(emberwick_juce_headers INTERFACE "${EMBERWICK_WINDOWS_DEPS}/lib/libemberwick_libm.a")
else()
    find_library(EMBERWICK_FFTW3F NAMES libfftw3f.a fftw3f REQUIRED)
endif()
target_link_libraries(emberwick_juce_headers INTERFACE "${EMBERWICK_FFTW3F}")
foreach(module IN LISTS EMBERWICK_JUCE_MODULES)
    target_compile_definitions(emberwick_juce_headers INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

add_library(emberwick_juce STATIC)
set(_juce_module_targets)
foreach(module IN LISTS EMBERWICK_JUCE_MODULES)
    list(APPEND _juce_module_targets juce::${module})
endforeach()
target_link_libraries(emberwick_juce
    PRIVATE ${_juce_module_targets} juce::juce_recommended_config_flags
    PUBLIC emberwick_juce_headers emberwick_image_libs)
# The VST 2 interface comes from FST (Debian's fst-dev) through the headers in cmake/vst2, for
# the plug-in and for the tests' hosting alike. FST's folder holds its three headers only, so it
# can go on a cross-compiler's include path too.
find_path(EMBERWICK_FST_DIR fst.h PATHS /usr/include/pluginterfaces/fst NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
juce_set_vst2_sdk_path("${CMAKE_SOURCE_DIR}/cmake/vst2")
set_property(TARGET juce_vst2_sdk APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${EMBERWICK_FST_DIR}")
target_link_libraries(emberwick_juce PRIVATE juce_vst2_sdk)

# The tests load the built bundles through JUCE's own hosting.
target_compile_definitions(emberwick_juce PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=1
    $<$<NOT:$<PLATFORM_ID:Windows>>:JUCE_PLUGINHOST_LV2=1>
    JUCE_STANDALONE_APPLICATION=1)
set_target_properties(emberwick_juce PROPERTIES UNITY_BUILD OFF)
# The tests' hosting compiles JUCE from the same mended sources as the plug-in: a copied module
# sees its own headers, and every other module must see those too.
target_include_directories(emberwick_juce BEFORE PRIVATE "${EMBERWICK_JUCE_PATCHED_DIR}")
target_compile_definitions(emberwick_juce PRIVATE EMBERWICK_JUCE_PATCH_SET=${EMBERWICK_JUCE_PATCH_SET})

# Common compile options for the project's own code.
add_library(emberwick_warnings INTERFACE)
target_compile_options(emberwick_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

# A subsystem library: every .cpp below the folder, the folder as include root.
function(emberwick_add_library name)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    file(GLOB_RECURSE _headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(_sources)
        add_library(${name} STATIC ${_sources} ${_headers})
        target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
        target_link_libraries(${name} PUBLIC emberwick_juce_headers PRIVATE emberwick_warnings)
    else()
        add_library(${name} INTERFACE ${_headers})
        target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE emberwick_juce_headers)
    endif()
endfunction()

# Links a subsystem library to others, whatever kind it turned out to be.
function(emberwick_link name)
    get_target_property(_type ${name} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${name} INTERFACE ${ARGN})
    else()
        target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
endfunction()
