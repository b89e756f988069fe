# POSIX backend: files, folders, locale, lock (always linked) and the terminal console.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
find_package(Threads REQUIRED)

file(GLOB VORLA_POSIX_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/posix/files*.cpp
  ${CMAKE_SOURCE_DIR}/platform/posix/locale*.cpp ${CMAKE_SOURCE_DIR}/platform/posix/system*.cpp)
add_library(vorla_platform_files STATIC ${VORLA_POSIX_FILES})
target_include_directories(vorla_platform_files PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vorla_platform_files PUBLIC vorla_platform_common PkgConfig::ICU Threads::Threads)

file(GLOB VORLA_POSIX_CONSOLE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/posix/terminal*.cpp)
add_library(vorla_platform_console STATIC ${VORLA_POSIX_CONSOLE})
target_include_directories(vorla_platform_console PUBLIC ${CMAKE_SOURCE_DIR})
# The terminal uses the pure input parser and code pages.
target_link_libraries(vorla_platform_console PUBLIC vorla_platform_common)

# In-memory screen and scripted key events, for tests.
file(GLOB VORLA_MEMORY_CONSOLE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/memory/*.cpp)
add_library(vorla_platform_memory STATIC ${VORLA_MEMORY_CONSOLE})
target_include_directories(vorla_platform_memory PUBLIC ${CMAKE_SOURCE_DIR})
# The fault layer answers the backends' hook.
target_link_libraries(vorla_platform_memory PUBLIC vorla_platform_common)

target_link_libraries(vorla_core PUBLIC PkgConfig::SQLITE3)
