/*
 * Keeps a table of up to 16 outputs and fills each entry from the events of its wl_output and,
 * where the manager is bound, its xdg_output. AddOutput and RemoveOutput follow the registry, and
 * WatchOutputs catches up on outputs that came before the manager. Each listener has its entry's
 * address as user data, so an entry that moves must be pointed to anew. Sizes stay 0 until a mode
 * arrives, and LargestScaleOn gives -1 till then.
 */
#include "platform/wayland/wayland_outputs.h"

#include <wayland-client.h>                          // wl_output
#include <xdg-output-unstable-v1-client-protocol.h>  // outputs in logical pixels

#include <algorithm>  // std::clamp, std::min
#include <iterator>   // std::size

#include "platform/host/picture.h"              // FitScale
#include "platform/wayland/wayland_present.h"   // Reshow
#include "platform/wayland/wayland_registry.h"  // the xdg-output manager

namespace wayland {
namespace {

std::array<Output, 16> outputs{};
int outputCount = 0;

void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char* make,
                    const char* model, int32_t transform) {
  auto* o = static_cast<Output*>(data);
  o->x = x;
  o->y = y;
  o->transform = transform;
  o->makeModel = std::string(make != nullptr ? make : "") + " " + (model != nullptr ? model : "");
}

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  // An output may list modes it is not using; without this check the last one sent would set the
  // size.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* o = static_cast<Output*>(data);
  o->modeWidth = std::clamp(width, 0, LargestSide);
  o->modeHeight = std::clamp(height, 0, LargestSide);
}

// Empty but needed: libwayland aborts on an event whose listener entry is null.
void OutputDone(void*, wl_output*) {}

void OutputScale(void* data, wl_output*, int32_t factor) {
  // At least 1, because LogicalWidth and LogicalHeight divide by it.
  static_cast<Output*>(data)->scale = std::clamp(factor, 1, 8);
  Reshow();
}

void OutputName(void* data, wl_output*, const char* name) {
  static_cast<Output*>(data)->name = name != nullptr ? name : "";
}

void OutputDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener{OutputGeometry, OutputMode, OutputDone,
                                        OutputScale,    OutputName, OutputDescription};

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* o = static_cast<Output*>(data);
  o->logical = true;
  o->logicalX = x;
  o->logicalY = y;
}

void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* o = static_cast<Output*>(data);
  o->logical = true;
  o->logicalWidth = std::clamp(width, 0, LargestSide);
  o->logicalHeight = std::clamp(height, 0, LargestSide);
}

void XdgOutputDone(void*, zxdg_output_v1*) {}

void XdgOutputName(void* data, zxdg_output_v1*, const char* name) {
  auto* o = static_cast<Output*>(data);
  // Only fills a gap: wl_output's own name wins whichever comes first, as OutputName overwrites
  // what is there.
  if (o->name.empty() && name != nullptr) o->name = name;
}

void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdgOutputListener{LogicalPosition, LogicalSize, XdgOutputDone, XdgOutputName,
                                                XdgOutputDescription};

// An output of version 3 or later is released, so that the compositor
// forgets it too; an older one can only be destroyed.
void LetGo(Output& o) {
  if (o.xdgOutput != nullptr) zxdg_output_v1_destroy(o.xdgOutput);
  if (wl_output_get_version(o.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(o.output);
  } else {
    wl_output_destroy(o.output);
  }
}

void WatchOutput(Output& o, zxdg_output_manager_v1* manager) {
  // Both AddOutput and WatchOutputs come here, so an output gets one xdg_output whether it or the
  // manager was announced first.
  if (manager != nullptr && o.xdgOutput == nullptr) {
    o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(manager, o.output);
    zxdg_output_v1_add_listener(o.xdgOutput, &xdgOutputListener, &o);
  }
}

}  // namespace

int OutputCount() { return outputCount; }

const Output& OutputAt(int index) { return outputs[index]; }

const Output* OutputOf(const wl_output* output) {
  for (int i = 0; i < outputCount; ++i)
    if (outputs[i].output == output) return &outputs[i];
  return nullptr;
}

void AddOutput(wl_registry* registry, uint32_t name, uint32_t version) {
  if (outputCount >= static_cast<int>(std::size(outputs))) return;
  Output& o = outputs[outputCount++];
  // RemoveOutput leaves the old last entry in the slot past the end, so the slot is cleared before
  // it is used again.
  o = Output{};
  o.globalName = name;
  // Version 4 is the newest whose events outputListener has entries for; a compositor offering 2
  // is bound at 2.
  o.output =
      static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
  wl_output_add_listener(o.output, &outputListener, &o);
  WatchOutput(o, Globals().outputManager);
}

void RemoveOutput(uint32_t name) {
  // An output unplugged: the rest move up, as the order counts them.
  for (int i = 0; i < outputCount; ++i) {
    if (outputs[i].globalName != name) continue;
    LetGo(outputs[i]);
    for (int j = i; j + 1 < outputCount; ++j) {
      outputs[j] = outputs[j + 1];
      // With three outputs, removing entry 1 moves entry 2 into its place; without this its later
      // events would still write to slot 2.
      wl_output_set_user_data(outputs[j].output, &outputs[j]);
      if (outputs[j].xdgOutput != nullptr) zxdg_output_v1_set_user_data(outputs[j].xdgOutput, &outputs[j]);
    }
    --outputCount;
    return;
  }
}

void WatchOutputs(zxdg_output_manager_v1* manager) {
  for (int i = 0; i < outputCount; ++i) WatchOutput(outputs[i], manager);
}

void DestroyOutputs() {
  for (int i = 0; i < outputCount; ++i) {
    LetGo(outputs[i]);
    outputs[i] = Output{};
  }
  outputCount = 0;
}

int LargestScaleOn(int index) {
  if (index < 0 || index >= outputCount) return -1;
  const Output& o = outputs[index];
  // Measured after the transform: a 1920 x 1080 output turned by 90 degrees counts as 1080 x 1920,
  // where a picture 640 wide fits only at scale 1.
  const int width = o.DeviceWidth(), height = o.DeviceHeight();
  if (width <= 0 || height <= 0) return -1;
  return FitScale(width, height, PictureWidth, PictureHeight);
}

}  // namespace wayland
