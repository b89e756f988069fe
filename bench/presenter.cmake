# The terminal presenter benchmark: counter updates with and without a pseudo-terminal.
if(NOT WIN32)
  add_executable(vorla_bench_presenter ${CMAKE_CURRENT_SOURCE_DIR}/presenter_bench.cpp)
  vorla_link_program(vorla_bench_presenter vorla_platform_console)
endif()
