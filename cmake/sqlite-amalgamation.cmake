# SQLite compiled in from its one-file source (the Windows program, and the self-contained
# Linux program of the release package); both take the same options.
set(VORLA_SQLITE_DIR ${CMAKE_BINARY_DIR}/sqlite CACHE PATH "Folder with sqlite3.c and sqlite3.h")
if(NOT EXISTS ${VORLA_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "no sqlite3.c in ${VORLA_SQLITE_DIR}: scripts/sqlite-source.sh makes it")
endif()
add_library(vorla_sqlite STATIC ${VORLA_SQLITE_DIR}/sqlite3.c)
# Third-party code: our warning flags do not apply.
set_property(TARGET vorla_sqlite PROPERTY COMPILE_OPTIONS -w)
target_compile_definitions(vorla_sqlite PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
# Without it SQLite's sleep on POSIX rounds up to whole seconds, and each short wait for a
# busy database takes a second (Windows sleeps in milliseconds anyway).
if(NOT WIN32)
  target_compile_definitions(vorla_sqlite PRIVATE HAVE_USLEEP=1)
endif()
target_include_directories(vorla_sqlite SYSTEM PUBLIC ${VORLA_SQLITE_DIR})
target_link_libraries(vorla_conversion PUBLIC vorla_sqlite)
