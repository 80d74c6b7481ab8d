# orva_host_juce: our own compile of the JUCE modules with VST3 hosting
# switched on, for the programs that load the built ORVA9.vst3 the way a DAW
# does (the host tests, orva9-render, the plot generator). It is a separate
# copy of JUCE from the one inside the plug-in: a binary links either this
# library or ORVA9's shared code, never both.
#
# orva_host is what those programs link: the library plus the include paths
# and module definitions that the JUCE module targets give only to the
# library itself (the modules are linked privately so that their sources are
# compiled once, here, and not again in every consumer).

find_package(Threads REQUIRED)

add_library(orva_host_juce STATIC)

target_compile_definitions(orva_host_juce
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_AU=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STANDALONE_APPLICATION=1
        # A host drives its message loop by hand while it waits for a plug-in.
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_MP3AUDIOFORMAT=0)

target_link_libraries(orva_host_juce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        ${ORVA9_JUCE_AUDIO_FORMAT_LIBS}
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        ${CMAKE_DL_LIBS}
        Threads::Threads)

# JUCE's own targets get the image libraries (which Debian's JUCE takes from
# the system) through their initialisation; a plain library asks for them.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(orva_host_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

add_library(orva_host INTERFACE)
target_include_directories(orva_host INTERFACE $<TARGET_PROPERTY:orva_host_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(orva_host INTERFACE $<TARGET_PROPERTY:orva_host_juce,COMPILE_DEFINITIONS>)
target_link_libraries(orva_host INTERFACE orva_host_juce)

# The built VST3 bundle folder (ORVA9.vst3, which holds Contents/<arch>/ORVA9.so),
# as a generator expression for compile definitions and test commands.
set(ORVA9_VST3_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:ORVA9_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
