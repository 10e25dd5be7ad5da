// SPDX-License-Identifier: MIT
// window_icon.h - the icons the window names for itself: the plain dial of
// the desktop icons at every size they come in, drawn at build time by
// tools/mkicon, as colour numbers of one palette.
#pragma once

#include <cstdint>  // bytes

struct WindowIcon {
  int size;               // pixels across and down
  const uint8_t* pixels;  // size² colour numbers, row by row
};

extern const uint32_t WindowIconPalette[4];  // 0xAARRGGBB
extern const WindowIcon WindowIcons[];
extern const int WindowIconCount;
