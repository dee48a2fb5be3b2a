# The network module: libcurl behind one entry (net/net_module_interface.h),
# built as libveltorun-net.so next to the executables and loaded on the first
# transfer (net/http_transfer.h). The platform library never links libcurl.
get_target_property(platform_sources platform SOURCES)
list(FILTER platform_sources EXCLUDE REGEX "/net_module/")
set_target_properties(platform PROPERTIES SOURCES "${platform_sources}")

pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
add_library(veltorun_net MODULE ${CMAKE_CURRENT_LIST_DIR}/../net_module/curl_transfer.cpp)
set_target_properties(veltorun_net PROPERTIES
  OUTPUT_NAME veltorun-net
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(veltorun_net PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(veltorun_net PRIVATE ${VELTORUN_WARNINGS})
target_link_libraries(veltorun_net PRIVATE PkgConfig::LIBCURL)
veltorun_resolve_every_symbol(veltorun_net)
# Built with the core, so that every executable finds the module beside it.
add_dependencies(platform veltorun_net)
