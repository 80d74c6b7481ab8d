# The plug-in. juce_add_plugin makes ORVA9 the static "shared code" library
# that holds all of our processor and editor code plus the JUCE modules; the
# format targets (ORVA9_VST3, ...) only add the framework's wrappers. The
# tests, benchmarks and tools link the same ORVA9 library, so every source is
# compiled once.

set(ORVA9_FORMATS "VST3;LV2;Standalone" CACHE STRING "Plug-in formats to build")
set(ORVA9_LV2_URI "urn:brackwold:orva9")

juce_add_plugin(ORVA9
    PRODUCT_NAME "ORVA9"
    COMPANY_NAME "Brackwold"
    COMPANY_WEBSITE "https://brackwold.example/orva9"
    COMPANY_EMAIL ""
    PLUGIN_MANUFACTURER_CODE Brkw
    PLUGIN_CODE Orv9
    VERSION "${PROJECT_VERSION}"      # the one version number, set in project()
    FORMATS ${ORVA9_FORMATS}
    VST3_CATEGORIES Fx Reverb
    VST3_AUTO_MANIFEST TRUE
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    LV2URI "${ORVA9_LV2_URI}"
    LV2_SHARED_LIBRARY_NAME ORVA9)

# Debian's JUCE defines the LV2 URI as the bare product name before the
# header that JUCE generates from LV2URI is read; give the wrapper ours.
if(TARGET ORVA9_LV2)
    target_compile_definitions(ORVA9_LV2 PRIVATE "JucePlugin_LV2URI=\"${ORVA9_LV2_URI}\"")
    # After JUCE's helper has written the Turtle files (the POST_BUILD steps
    # run in the order they were added): class, licence and validity.
    add_custom_command(TARGET ORVA9_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:ORVA9_LV2>" "-DURI=${ORVA9_LV2_URI}"
                -P "${PROJECT_SOURCE_DIR}/cmake/Lv2Metadata.cmake"
        VERBATIM)
endif()
# The Standalone app's window with its audio and MIDI device settings. It
# reads no audio files, so the audio formats module that comes with it keeps
# the system codecs out. On Linux JACK is offered beside ALSA; JUCE loads
# libjack when the app starts, so the app runs without it too. The app
# itself is ours (source/standalone): JUCE's window, our start-up.
if(TARGET ORVA9_Standalone)
    target_link_libraries(ORVA9 PRIVATE juce::juce_audio_utils juce::juce_audio_devices)
    target_compile_definitions(ORVA9 PRIVATE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_compile_definitions(ORVA9 PRIVATE JUCE_JACK=1)
    endif()
    file(GLOB ORVA9_STANDALONE_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/standalone/*.cpp")
    target_sources(ORVA9_Standalone PRIVATE ${ORVA9_STANDALONE_SOURCES})
    target_compile_definitions(ORVA9_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
endif()

file(GLOB ORVA9_PLUGIN_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/processor/*.cpp"
    "${PROJECT_SOURCE_DIR}/source/editor/*.cpp")

target_sources(ORVA9 PRIVATE ${ORVA9_PLUGIN_SOURCES})
target_include_directories(ORVA9 PUBLIC "${PROJECT_SOURCE_DIR}/source")

if(EXISTS "${PROJECT_SOURCE_DIR}/resources/panel_bg.png")
    juce_add_binary_data(orva_binary_data
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES
            "${PROJECT_SOURCE_DIR}/resources/panel_bg.png"
            "${PROJECT_SOURCE_DIR}/resources/toggle_on.png"
            "${PROJECT_SOURCE_DIR}/resources/toggle_off.png")
    target_link_libraries(ORVA9 PUBLIC orva_binary_data)
    target_compile_definitions(ORVA9 PUBLIC ORVA9_HAS_PANEL_IMAGES=1)
endif()

# The manual travels inside the plug-in, so that the panel menu opens the
# manual of this very version: its text with its pictures, and the plots it links.
file(GLOB ORVA9_MANUAL_IMAGES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/images/*.png")
file(GLOB ORVA9_MANUAL_PLOTS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/plots/*.png")
juce_add_binary_data(orva_manual_data
    HEADER_NAME ManualData.h
    NAMESPACE ManualData
    SOURCES "${PROJECT_SOURCE_DIR}/docs/manual.md" ${ORVA9_MANUAL_IMAGES})
juce_add_binary_data(orva_manual_plots
    HEADER_NAME ManualPlots.h
    NAMESPACE ManualPlots
    SOURCES ${ORVA9_MANUAL_PLOTS})
target_link_libraries(ORVA9 PRIVATE orva_manual_data orva_manual_plots)

target_compile_definitions(ORVA9
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)

target_link_libraries(ORVA9
    PRIVATE
        orva_engine
        juce::juce_audio_processors
        juce::juce_audio_plugin_client
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The static zlib/libpng/libjpeg inside the module stay private to it.
if(UNIX AND NOT APPLE)
    foreach(format IN LISTS ORVA9_FORMATS)
        if(TARGET ORVA9_${format})
            target_link_options(ORVA9_${format} PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--as-needed")
        endif()
    endforeach()
endif()

# Headers and definitions of the shared code for consumers that link the
# library (tests, tools) without compiling the JUCE modules a second time.
add_library(orva_plugin_code INTERFACE)
target_include_directories(orva_plugin_code INTERFACE $<TARGET_PROPERTY:ORVA9,INCLUDE_DIRECTORIES>)
target_compile_definitions(orva_plugin_code INTERFACE $<TARGET_PROPERTY:ORVA9,COMPILE_DEFINITIONS>)
target_link_libraries(orva_plugin_code INTERFACE ORVA9 orva_engine)
