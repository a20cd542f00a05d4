# Debian's JUCE stays our JUCE, with a few mends to its plug-in wrappers: cmake/juce-patches/ holds
# one patch per fault (its first line says what it mends), each against the modules folder. The
# files they touch are copied into the build tree and patched there. A patched source brings its
# whole module, since a module's sources include their siblings by relative path, and every target
# compiles that module from the copy; so does a patched header that the module's own top-level
# files include by relative path. Any other patched header is copied alone, and the plug-in's
# targets search the copies first.

file(GLOB EMBERWICK_JUCE_PATCHES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/juce-patches/*.patch")
list(SORT EMBERWICK_JUCE_PATCHES)
set(EMBERWICK_JUCE_PATCHED_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${EMBERWICK_JUCE_PATCHES})

set(_stamp_text "${EMBERWICK_JUCE_MODULE_PATH}")
set(_patched_files)
foreach(_patch IN LISTS EMBERWICK_JUCE_PATCHES)
    file(READ "${_patch}" _text)
    string(APPEND _stamp_text "${_text}")
    file(STRINGS "${_patch}" _targets REGEX "^\\+\\+\\+ b/")
    foreach(_line IN LISTS _targets)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r ]+).*$" "\\1" _file "${_line}")
        list(APPEND _patched_files "${_file}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES _patched_files)
set(EMBERWICK_JUCE_COPIED_MODULES)
foreach(_file IN LISTS _patched_files)
    string(REGEX MATCH "^[^/]+" _module "${_file}")
    if(NOT _file MATCHES "\\.h$")
        list(APPEND EMBERWICK_JUCE_COPIED_MODULES "${_module}")
        continue()
    endif()
    string(LENGTH "${_module}/" _length)
    string(SUBSTRING "${_file}" ${_length} -1 _relative)
    file(GLOB _module_files "${EMBERWICK_JUCE_MODULE_PATH}/${_module}/*.h" "${EMBERWICK_JUCE_MODULE_PATH}/${_module}/*.cpp")
    foreach(_module_file IN LISTS _module_files)
        file(STRINGS "${_module_file}" _includes REGEX "#[ \t]*include[ \t]+\"${_relative}\"")
        if(_includes)
            list(APPEND EMBERWICK_JUCE_COPIED_MODULES "${_module}")
            break()
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES EMBERWICK_JUCE_COPIED_MODULES)

string(APPEND _stamp_text "${EMBERWICK_JUCE_COPIED_MODULES}")
string(SHA256 _stamp "${_stamp_text}")
string(SUBSTRING "${_stamp}" 0 16 EMBERWICK_JUCE_PATCH_SET)
set(_stamp_file "${EMBERWICK_JUCE_PATCHED_DIR}/.stamp")
set(_old_stamp "")
if(EXISTS "${_stamp_file}")
    file(READ "${_stamp_file}" _old_stamp)
endif()

# Copy and patch only when the patches changed, so a reconfigure does not rebuild the wrappers.
if(NOT _old_stamp STREQUAL _stamp)
    find_program(EMBERWICK_PATCH_TOOL patch REQUIRED)
    file(REMOVE_RECURSE "${EMBERWICK_JUCE_PATCHED_DIR}")
    foreach(_module IN LISTS EMBERWICK_JUCE_COPIED_MODULES)
        file(COPY "${EMBERWICK_JUCE_MODULE_PATH}/${_module}" DESTINATION "${EMBERWICK_JUCE_PATCHED_DIR}")
    endforeach()
    foreach(_file IN LISTS _patched_files)
        string(REGEX MATCH "^[^/]+" _module "${_file}")
        if(NOT _module IN_LIST EMBERWICK_JUCE_COPIED_MODULES)
            get_filename_component(_dir "${EMBERWICK_JUCE_PATCHED_DIR}/${_file}" DIRECTORY)
            file(COPY "${EMBERWICK_JUCE_MODULE_PATH}/${_file}" DESTINATION "${_dir}")
        endif()
    endforeach()
    foreach(_patch IN LISTS EMBERWICK_JUCE_PATCHES)
        execute_process(
            COMMAND "${EMBERWICK_PATCH_TOOL}" -p1 --batch --forward --no-backup-if-mismatch -i "${_patch}"
            WORKING_DIRECTORY "${EMBERWICK_JUCE_PATCHED_DIR}"
            RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
        if(NOT _result EQUAL 0)
            file(REMOVE_RECURSE "${EMBERWICK_JUCE_PATCHED_DIR}")
            message(FATAL_ERROR "JUCE patch ${_patch} does not apply:\n${_output}")
        endif()
    endforeach()
    # Copies keep Debian's timestamps: touch them, so that every source compiled from a copy (and so
    # every one that can see a patched header) is rebuilt once after the patches change.
    file(GLOB_RECURSE _copies "${EMBERWICK_JUCE_PATCHED_DIR}/*")
    file(TOUCH ${_copies})
    file(WRITE "${_stamp_file}" "${_stamp}")
endif()

# Every target compiles a copied module's sources from the copy (the module's own target and, for
# the plug-in client, its per-format targets).
foreach(_module IN LISTS EMBERWICK_JUCE_COPIED_MODULES)
    foreach(_target ${_module} ${_module}_utils ${_module}_VST3 ${_module}_VST ${_module}_LV2 ${_module}_Standalone)
        if(NOT TARGET ${_target})
            continue()
        endif()
        get_target_property(_sources ${_target} INTERFACE_SOURCES)
        if(_sources)
            string(REPLACE "${EMBERWICK_JUCE_MODULE_PATH}/${_module}/"
                           "${EMBERWICK_JUCE_PATCHED_DIR}/${_module}/" _sources "${_sources}")
            set_target_properties(${_target} PROPERTIES INTERFACE_SOURCES "${_sources}")
        endif()
    endforeach()
endforeach()

# Makes a plug-in target (the shared code; the format targets take its include folders) find the
# patched copies before Debian's. A copied header shadows Debian's under the same include name,
# which neither ninja's dependency lists nor ccache's direct mode notice when it first appears:
# the patch set is part of the command line, so a change to it compiles everything again.
function(emberwick_use_patched_juce shared_code_target)
    target_include_directories(${shared_code_target} BEFORE PRIVATE "${EMBERWICK_JUCE_PATCHED_DIR}")
    target_compile_definitions(${shared_code_target} PUBLIC EMBERWICK_JUCE_PATCH_SET=${EMBERWICK_JUCE_PATCH_SET})
endfunction()
