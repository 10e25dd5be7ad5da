// SPDX-License-Identifier: MIT
// window_icon.h - the icon the window shows for itself: the plain dial of the
// small desktop icons, drawn at build time by tools/mkicon.
#pragma once

#include <cstdint>  // bytes

extern const int WindowIconSize;        // pixels across and down
extern const uint8_t WindowIconRgba[];  // WindowIconSize² pixels, 4 bytes each, row by row
