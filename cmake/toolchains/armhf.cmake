# SPDX-License-Identifier: MIT
# 32-bit ARM with hardware floating point (ARMv7: a Raspberry Pi 2 or later
# with a 32-bit OS), with Debian's g++-arm-linux-gnueabihf: the armhf preset.
set(DESKCLOCK_CROSS_TRIPLET arm-linux-gnueabihf)
set(DESKCLOCK_CROSS_CPU arm)
set(DESKCLOCK_DEBIAN_ARCH armhf)
set(DESKCLOCK_CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
