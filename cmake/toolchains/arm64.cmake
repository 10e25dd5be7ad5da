# SPDX-License-Identifier: MIT
# 64-bit ARM (a Raspberry Pi 3, 4 or 5 with a 64-bit OS), with Debian's
# g++-aarch64-linux-gnu: the arm64 preset.
set(DESKCLOCK_CROSS_TRIPLET aarch64-linux-gnu)
set(DESKCLOCK_CROSS_CPU aarch64)
set(DESKCLOCK_DEBIAN_ARCH arm64)
set(DESKCLOCK_CROSS_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
