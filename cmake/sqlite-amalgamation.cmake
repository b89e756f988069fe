# SQLite compiled in from its one-file source (the Windows program, and the self-contained
# Linux program of the release package); both take the same options.
set(VORLA_SQLITE_DIR ${CMAKE_BINARY_DIR}/sqlite CACHE PATH "Folder with sqlite3.c and sqlite3.h")
if(NOT EXISTS ${VORLA_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "no sqlite3.c in ${VORLA_SQLITE_DIR}: scripts/sqlite-source.sh makes it")
endif()
add_library(vorla_sqlite STATIC ${VORLA_SQLITE_DIR}/sqlite3.c)
# Third-party code: our warning flags do not apply.
set_property(TARGET vorla_sqlite PROPERTY COMPILE_OPTIONS -w)
# Without HAVE_USLEEP the engine sleeps whole seconds where it is asked for milliseconds.
target_compile_definitions(vorla_sqlite PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
                           $<$<NOT:$<BOOL:${WIN32}>>:HAVE_USLEEP=1>)
target_include_directories(vorla_sqlite SYSTEM PUBLIC ${VORLA_SQLITE_DIR})
target_link_libraries(vorla_conversion PUBLIC vorla_sqlite)
