# 64-bit ARM (aarch64) Linux, Debian's arm64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VORLA_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
