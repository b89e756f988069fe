# The terminal presenter benchmark: counter updates with and without a pseudo-terminal.
if(NOT WIN32)
  add_executable(vorla_bench_presenter ${CMAKE_CURRENT_SOURCE_DIR}/presenter_bench.cpp)
  target_link_libraries(vorla_bench_presenter PRIVATE vorla_core vorla_platform_console
                        vorla_platform_files)
endif()
