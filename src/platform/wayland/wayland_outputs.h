// wayland_outputs.h - the compositor's outputs, as the Wayland host counts
// them: each wl_output with what it and xdg-output say of it (its place, its
// mode and transform, its scale, its name), in the order the compositor
// announced them, an unplugged one dropped and the rest moving up.
#pragma once

#include <array>   // the outputs
#include <string>  // names

struct wl_output;
struct wl_registry;
struct zxdg_output_v1;
struct zxdg_output_manager_v1;

namespace wayland {

// No output is larger than this on a side: a size beyond it is taken as
// this.
constexpr int LargestSide = 16384;

struct Output {
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  uint32_t globalName = 0;
  std::string name, makeModel;
  int x = 0, y = 0;                   // wl_output's position
  int modeWidth = 0, modeHeight = 0;  // device pixels, before the transform
  int transform = 0;                  // wl_output_transform: odd ones turn by 90 or 270 degrees
  int scale = 1;
  bool logical = false;  // xdg_output gave the position and size below
  int logicalX = 0, logicalY = 0, logicalWidth = 0, logicalHeight = 0;

  // The output as the compositor shows it: device pixels after the
  // transform, and logical pixels (xdg-output's where it said them, else
  // the device pixels over the scale).
  int DeviceWidth() const { return transform % 2 != 0 ? modeHeight : modeWidth; }
  int DeviceHeight() const { return transform % 2 != 0 ? modeWidth : modeHeight; }
  int LogicalWidth() const { return logical && logicalWidth > 0 ? logicalWidth : DeviceWidth() / scale; }
  int LogicalHeight() const { return logical && logicalHeight > 0 ? logicalHeight : DeviceHeight() / scale; }
};

// How many outputs there are, and output `index` of them (0 <= index <
// OutputCount()).
int OutputCount();
const Output& OutputAt(int index);
// The output a wl_output is; nullptr for one no longer announced.
const Output* OutputOf(const wl_output* output);

// Binds the output the registry announces as `name` (at most 16 are kept),
// and drops the one of that name when it goes.
void AddOutput(wl_registry* registry, uint32_t name, uint32_t version);
void RemoveOutput(uint32_t name);
// Asks xdg-output of every output, now that its manager is bound.
void WatchOutputs(zxdg_output_manager_v1* manager);
// Lets go of every output, as the connection closes.
void DestroyOutputs();

// The largest whole scale the picture has on output `index`, full screen;
// -1 where there is no such output or it has no size yet.
int LargestScaleOn(int index);

}  // namespace wayland
