# The plug-in: VST3, VST 2 (through FST, see cmake/JuceLibrary.cmake), LV2 and Standalone from
# the same sources. JUCE is compiled into the
# plug-in's shared code target; the subsystem libraries are linked into it.

if(WIN32)
    # The LV2 step runs the plug-in at build time, which a cross-build cannot do.
    set(EMBERWICK_FORMATS VST3 VST Standalone)
else()
    set(EMBERWICK_FORMATS VST3 VST LV2 Standalone)
    # JUCE's LV2 step runs the plug-in to write its TTL files. The plug-in creates its preset
    # folder under the user's home, so the helper runs with a scratch HOME inside the build tree.
    get_target_property(_juce_plugin_client_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    add_executable(juce_lv2_helper
        "${_juce_plugin_client_path}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp"
        "${CMAKE_SOURCE_DIR}/tools/lv2-helper/ScratchHome.cpp")
    target_compile_features(juce_lv2_helper PRIVATE cxx_std_17)
    target_compile_definitions(juce_lv2_helper PRIVATE
        EMBERWICK_LV2_HELPER_HOME="${CMAKE_BINARY_DIR}/lv2-helper-home")
    target_link_libraries(juce_lv2_helper PRIVATE ${CMAKE_DL_LIBS} pthread)
endif()

set(EMBERWICK_LV2_URI "https://quorlane.example/plugins/emberwick")

juce_add_plugin(Emberwick
    PRODUCT_NAME "Emberwick"
    COMPANY_NAME "Quorlane"
    COMPANY_WEBSITE "https://quorlane.example"
    PLUGIN_MANUFACTURER_CODE Qlrn
    PLUGIN_CODE Emb4
    FORMATS ${EMBERWICK_FORMATS}
    LV2URI "${EMBERWICK_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Distortion Reverb
    DESCRIPTION "Drive, cabinet, reverb and ducking in one strip")

# Debian's JUCE writes the product name as the LV2 URI; hosts need an absolute one.
target_compile_definitions(Emberwick PUBLIC JucePlugin_LV2URI="${EMBERWICK_LV2_URI}"
    JucePlugin_LV2License="http://spdx.org/licenses/GPL-3.0-only")
emberwick_use_patched_juce(Emberwick)

set(_juce_module_targets)
foreach(module IN LISTS EMBERWICK_JUCE_MODULES)
    list(APPEND _juce_module_targets juce::${module})
endforeach()
target_link_libraries(Emberwick
    PRIVATE
        emberwick_editor emberwick_processor
        ${_juce_module_targets}
        emberwick_image_libs
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags)

# Hosts list a VST 2 plug-in under its file name: Emberwick, not libEmberwick.
set_target_properties(Emberwick_VST PROPERTIES PREFIX "")

set(EMBERWICK_ARTEFACTS "${CMAKE_CURRENT_BINARY_DIR}/Emberwick_artefacts/$<CONFIG>")
set(EMBERWICK_VST3_BUNDLE "${CMAKE_CURRENT_BINARY_DIR}/Emberwick_artefacts/${CMAKE_BUILD_TYPE}/VST3/Emberwick.vst3")
if(WIN32)
    # JUCE's Windows VST3 hosting wants the module inside the bundle, not the bundle folder.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(EMBERWICK_VST3_MODULE "${EMBERWICK_VST3_BUNDLE}/Contents/x86_64-win/Emberwick.vst3")
    else()
        set(EMBERWICK_VST3_MODULE "${EMBERWICK_VST3_BUNDLE}/Contents/x86-win/Emberwick.vst3")
    endif()
    set(EMBERWICK_VST_MODULE "${CMAKE_CURRENT_BINARY_DIR}/Emberwick_artefacts/${CMAKE_BUILD_TYPE}/VST/Emberwick.dll")
else()
    set(EMBERWICK_VST3_MODULE "${EMBERWICK_VST3_BUNDLE}")
    set(EMBERWICK_VST_MODULE "${CMAKE_CURRENT_BINARY_DIR}/Emberwick_artefacts/${CMAKE_BUILD_TYPE}/VST/Emberwick.so")
endif()
set(EMBERWICK_LV2_BUNDLE "${CMAKE_CURRENT_BINARY_DIR}/Emberwick_artefacts/${CMAKE_BUILD_TYPE}/LV2/Emberwick.lv2")

# The subsystem libraries follow JUCE's shared code on the link line, so a JUCE module that
# only they use (juce_dsp) would stay unresolved: list the shared code again after them, and the
# static FFTW that the shared code calls after that.
set(_plugin_libraries ${EMBERWICK_SUBSYSTEM_LIBRARIES})
add_library(emberwick_plugin_link_tail INTERFACE)
target_link_libraries(emberwick_plugin_link_tail INTERFACE ${_plugin_libraries} "$<TARGET_FILE:Emberwick>")
if(NOT WIN32)
    target_link_libraries(emberwick_plugin_link_tail INTERFACE "${EMBERWICK_FFTW3F}")
endif()
foreach(_format IN LISTS EMBERWICK_FORMATS)
    target_link_libraries(Emberwick_${_format} PRIVATE emberwick_plugin_link_tail)
endforeach()

# A plug-in exports its format's entry points and nothing else: a host with its own FFTW, JUCE
# or the like loaded must not bind our calls to its copies (nor its calls to ours). Hidden
# visibility also lets the compiler call within the plug-in directly rather than through the PLT.
if(NOT WIN32)
    set(_hidden_targets Emberwick) # the subsystem libraries are hidden where they are declared
    foreach(_format IN LISTS EMBERWICK_FORMATS)
        list(APPEND _hidden_targets Emberwick_${_format})
    endforeach()
    set_target_properties(${_hidden_targets} PROPERTIES
        C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    foreach(_format VST3 VST LV2)
        string(TOLOWER "${_format}" _name)
        set(_map "${CMAKE_SOURCE_DIR}/cmake/exports/${_name}.map")
        target_link_options(Emberwick_${_format} PRIVATE
            "LINKER:--version-script=${_map}" "LINKER:--exclude-libs,ALL")
        set_property(TARGET Emberwick_${_format} APPEND PROPERTY LINK_DEPENDS "${_map}")
    endforeach()
endif()

if(WIN32)
    # The same on Windows: JUCE marks the entry points dllexport, which leaves everything else
    # unexported. The 32-bit VST3 entry points are stdcall, which MinGW exports decorated
    # (GetPluginFactory@0) unless told not to; 32-bit VST 2 hosts may look for `main`, which
    # JUCE defines for MSVC only: the module definition file adds it as another name.
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_link_options(Emberwick_VST3 PRIVATE "LINKER:--kill-at")
        set(_def "${CMAKE_SOURCE_DIR}/cmake/exports/vst-x86.def")
        target_sources(Emberwick_VST PRIVATE "${_def}")
    endif()
    return()
endif()

# Install where hosts look: VST3 into ~/.vst3, VST 2 into ~/.vst, LV2 into ~/.lv2, the Standalone into ~/.local/bin.
# Each destination can be chosen when configuring.
set(EMBERWICK_VST3_DIR "$ENV{HOME}/.vst3" CACHE PATH "Where the VST3 bundle is installed")
set(EMBERWICK_VST_DIR "$ENV{HOME}/.vst" CACHE PATH "Where the VST 2 plug-in is installed")
set(EMBERWICK_LV2_DIR "$ENV{HOME}/.lv2" CACHE PATH "Where the LV2 bundle is installed")
set(EMBERWICK_BIN_DIR "$ENV{HOME}/.local/bin" CACHE PATH "Where the Standalone is installed")
install(DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/Emberwick_artefacts/$<CONFIG>/VST3/Emberwick.vst3"
        DESTINATION "${EMBERWICK_VST3_DIR}" USE_SOURCE_PERMISSIONS)
install(PROGRAMS "${CMAKE_CURRENT_BINARY_DIR}/Emberwick_artefacts/$<CONFIG>/VST/Emberwick.so"
        DESTINATION "${EMBERWICK_VST_DIR}")
install(DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/Emberwick_artefacts/$<CONFIG>/LV2/Emberwick.lv2"
        DESTINATION "${EMBERWICK_LV2_DIR}" USE_SOURCE_PERMISSIONS)
install(PROGRAMS "${CMAKE_CURRENT_BINARY_DIR}/Emberwick_artefacts/$<CONFIG>/Standalone/Emberwick"
        DESTINATION "${EMBERWICK_BIN_DIR}")
