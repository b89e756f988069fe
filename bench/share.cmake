# The share benchmark's tools: a delay-line relay in front of the file server and the
# parallel walk-and-read floor (POSIX sockets and threads; Linux only).
if(NOT WIN32)
  find_package(Threads REQUIRED)
  add_executable(vorla_share_relay ${CMAKE_CURRENT_SOURCE_DIR}/share_relay.cpp)
  target_link_libraries(vorla_share_relay PRIVATE Threads::Threads)
  add_executable(vorla_share_floor ${CMAKE_CURRENT_SOURCE_DIR}/share_floor.cpp)
  target_link_libraries(vorla_share_floor PRIVATE Threads::Threads)
endif()
