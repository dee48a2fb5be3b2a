# The audio output module: SDL2's audio output pulling our mixer, built as
# libveltorun-audio.so next to the executables and loaded when a sound device
# is opened (audio/audio_output_loader.h). The platform library itself never
# links SDL, so its sources leave the module's folder out.
get_target_property(platform_sources platform SOURCES)
list(FILTER platform_sources EXCLUDE REGEX "/audio_module/")
set_target_properties(platform PROPERTIES SOURCES "${platform_sources}")

add_library(veltorun_audio MODULE ${CMAKE_CURRENT_LIST_DIR}/../audio_module/sdl_audio_output.cpp)
set_target_properties(veltorun_audio PROPERTIES
  OUTPUT_NAME veltorun-audio
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(veltorun_audio PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(veltorun_audio PRIVATE ${VELTORUN_WARNINGS})
target_link_libraries(veltorun_audio PRIVATE PkgConfig::SDL2 ${CMAKE_DL_LIBS})
veltorun_resolve_every_symbol(veltorun_audio)
# Built with the core, so that every executable finds the module beside it.
add_dependencies(platform veltorun_audio)
