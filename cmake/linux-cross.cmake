# Cross-builds the Linux program with Debian's cross compiler for VORLA_CROSS_TRIPLET and
# Debian's own libraries of that architecture (dpkg --add-architecture, libicu-dev:ARCH),
# which live beside the system's in /usr/lib/<triplet>. Included by the toolchain files
# linux-arm64.cmake and linux-armhf.cmake.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VORLA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VORLA_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VORLA_CROSS_TRIPLET})
# pkg-config reads that architecture's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VORLA_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
