# POSIX backend: files, folders, locale, lock (always linked) and the terminal console.
# VORLA_PORTABLE: the program of the Linux release package, which needs nothing but glibc:
# SQLite compiled in as on Windows, ICU linked statically with its data cut down to the
# collation, the C++ and GCC run-time libraries linked statically. The development build
# uses the system's SQLite and ICU.
# On 32-bit systems (armhf) file sizes, inode numbers, folder offsets and times are 64-bit
# too: else stat and readdir fail with EOVERFLOW on files over 2 GiB, on shares that give
# 64-bit inode numbers, and on file times after 2038.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()
option(VORLA_PORTABLE "Self-contained program: SQLite, ICU and the C++ run time built in" OFF)
find_package(PkgConfig REQUIRED)
if(NOT VORLA_PORTABLE)
  pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
endif()
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)
find_package(Threads REQUIRED)

file(GLOB VORLA_POSIX_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/posix/files*.cpp
  ${CMAKE_SOURCE_DIR}/platform/posix/locale*.cpp ${CMAKE_SOURCE_DIR}/platform/posix/system*.cpp)
add_library(vorla_platform_files STATIC ${VORLA_POSIX_FILES})
target_include_directories(vorla_platform_files PUBLIC ${CMAKE_SOURCE_DIR})
if(VORLA_PORTABLE)
  find_library(VORLA_ICU_I18N_A libicui18n.a REQUIRED)
  find_library(VORLA_ICU_UC_A libicuuc.a REQUIRED)
  find_library(VORLA_ICU_DATA_A libicudata.a REQUIRED)
  string(REGEX MATCH "^[0-9]+" _icu_major "${ICU_icu-uc_VERSION}")
  set(ICU_ENTRY icudt${_icu_major}_dat)
  set(ICU_DAT ${CMAKE_BINARY_DIR}/icu/icudt${_icu_major}l.dat)
  add_custom_command(OUTPUT ${ICU_DAT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icu
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/icu-collation-data.sh ${VORLA_ICU_DATA_A} ${ICU_DAT}
            ${CMAKE_OBJCOPY}
    DEPENDS ${VORLA_ICU_DATA_A} ${CMAKE_SOURCE_DIR}/scripts/icu-collation-data.sh
    COMMENT "ICU data cut down to the collation")
  configure_file(${CMAKE_SOURCE_DIR}/platform/posix/icu_collation_data.c.in
                 ${CMAKE_BINARY_DIR}/icu/icu_collation_data.c @ONLY)
  add_library(vorla_icu_data STATIC ${CMAKE_BINARY_DIR}/icu/icu_collation_data.c ${ICU_DAT})
  set_source_files_properties(${CMAKE_BINARY_DIR}/icu/icu_collation_data.c PROPERTIES
                              OBJECT_DEPENDS ${ICU_DAT})
  target_include_directories(vorla_platform_files PRIVATE ${ICU_INCLUDE_DIRS})
  target_link_libraries(vorla_platform_files PUBLIC vorla_platform_common ${VORLA_ICU_I18N_A}
                        ${VORLA_ICU_UC_A} vorla_icu_data ${CMAKE_DL_LIBS} Threads::Threads)
  add_link_options(-static-libstdc++ -static-libgcc)
  # Linked as an object, not from an archive, so it is there when the run-time libraries
  # at the end of the link line ask for its functions.
  add_library(vorla_glibc_compat OBJECT ${CMAKE_SOURCE_DIR}/platform/posix/glibc_compat.cpp)
  target_link_libraries(vorla_platform_files INTERFACE $<TARGET_OBJECTS:vorla_glibc_compat>)
else()
  target_link_libraries(vorla_platform_files PUBLIC vorla_platform_common PkgConfig::ICU Threads::Threads)
endif()

file(GLOB VORLA_POSIX_CONSOLE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/posix/terminal*.cpp)
add_library(vorla_platform_console STATIC ${VORLA_POSIX_CONSOLE})
target_include_directories(vorla_platform_console PUBLIC ${CMAKE_SOURCE_DIR})
# The terminal uses the pure input parser and code pages, and its signal handlers give
# up the one-copy lock of the files half.
target_link_libraries(vorla_platform_console PUBLIC vorla_platform_files vorla_platform_common)

# In-memory screen and scripted key events, for tests.
file(GLOB VORLA_MEMORY_CONSOLE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/memory/*.cpp)
add_library(vorla_platform_memory STATIC ${VORLA_MEMORY_CONSOLE})
target_include_directories(vorla_platform_memory PUBLIC ${CMAKE_SOURCE_DIR})
# The fault layer answers the backends' hook.
target_link_libraries(vorla_platform_memory PUBLIC vorla_platform_common)

if(VORLA_PORTABLE)
  include(${CMAKE_SOURCE_DIR}/cmake/sqlite-amalgamation.cmake)
else()
  target_link_libraries(vorla_conversion PUBLIC PkgConfig::SQLITE3)
endif()
