// wayland_present.h - showing the picture on the Wayland host: the two
// buffers that take turns, each brought up to date with what changed since
// it was last shown, attached and damaged only where it changed, at the
// buffer scale (or the fractional one through the viewport) that makes it
// exact in device pixels; and the frame callback, asked for only while
// frames follow each other.
#pragma once

namespace wayland {

// Paints what changed into a free buffer and shows it; nothing when
// nothing changed, the window is not configured yet, both buffers are
// still the compositor's, or (frames following each other) it has not
// shown the last one yet.
void Present();
// Whether frames follow each other (Ctrl held): each then waits for the
// compositor's frame callback of the last.
void SetThrottled(bool throttled);
// Paints the whole picture at the next showing, placed again: after a
// resize, a new scale, another output.
void Reshow();
// Lets go of the buffers and the frame callback, as the window closes.
void ForgetPresent();

// A buffer's size in device pixels, and the scale the surface is given:
// `fractionalScale` 120ths of the logical size where the compositor gives
// one (a buffer scale of 1, the viewport making it the logical size), else
// `wholeScale` times it.
struct DeviceSize {
  int width = 0, height = 0;
  int bufferScale = 1;
};
DeviceSize DeviceSizeOf(int logicalWidth, int logicalHeight, int fractionalScale, int wholeScale);

}  // namespace wayland
