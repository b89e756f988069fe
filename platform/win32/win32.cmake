# Windows backend: files, folders, locale, lock (always linked) and the console.
# SQLite has no MinGW package: scripts/windows-build.sh generates its one-file source
# into the build tree; it is compiled here once.
include(${CMAKE_SOURCE_DIR}/cmake/sqlite-amalgamation.cmake)

# Unicode Win32 API throughout; no min/max macros.
set(VORLA_WIN32_DEFINES UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

file(GLOB VORLA_WIN32_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win32/files*.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32/locale*.cpp ${CMAKE_SOURCE_DIR}/platform/win32/system*.cpp)
add_library(vorla_platform_files STATIC ${VORLA_WIN32_FILES})
target_include_directories(vorla_platform_files PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(vorla_platform_files PRIVATE ${VORLA_WIN32_DEFINES})
# The name rule uses the code-page helpers.
target_link_libraries(vorla_platform_files PUBLIC vorla_platform_common)

# The console; a standard input that is not a console is read as bytes by the terminal
# input parser, as on POSIX.
file(GLOB VORLA_WIN32_CONSOLE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/win32/console*.cpp)
add_library(vorla_platform_console STATIC ${VORLA_WIN32_CONSOLE})
target_include_directories(vorla_platform_console PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vorla_platform_console PUBLIC vorla_platform_files vorla_platform_common)
target_compile_definitions(vorla_platform_console PRIVATE ${VORLA_WIN32_DEFINES})

# In-memory screen and scripted key events, for tests (platform-neutral).
file(GLOB VORLA_MEMORY_CONSOLE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/memory/*.cpp)
add_library(vorla_platform_memory STATIC ${VORLA_MEMORY_CONSOLE})
target_include_directories(vorla_platform_memory PUBLIC ${CMAKE_SOURCE_DIR})
# The fault layer answers the backends' hook.
target_link_libraries(vorla_platform_memory PUBLIC vorla_platform_common)
