// The Wayland host's parts that need no compositor: an output's size after
// its transform and scale, a buffer's size in device pixels at a whole or a
// fractional scale, the size a window asks for in its room. (Its keys go
// through the shared key rule, which keys_test holds to X keysyms.)
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/wayland/wayland_outputs.h"
#include "platform/wayland/wayland_present.h"
#include "platform/wayland/wayland_window.h"

namespace {

using wayland::Output;

Output OutputOf(int modeWidth, int modeHeight, int transform = 0, int scale = 1) {
  Output o;
  o.modeWidth = modeWidth;
  o.modeHeight = modeHeight;
  o.transform = transform;
  o.scale = scale;
  return o;
}

TEST(WaylandOutputTest, TransformsTurnTheModeAndScaleMakesLogicalPixels) {
  struct Case {
    int transform, scale;
    int deviceWidth, deviceHeight, logicalWidth, logicalHeight;
  };
  // wl_output_transform: normal, 90, 180, 270, then the same flipped.
  const Case cases[] = {
      {0, 1, 1920, 1080, 1920, 1080}, {1, 1, 1080, 1920, 1080, 1920}, {2, 1, 1920, 1080, 1920, 1080},
      {3, 1, 1080, 1920, 1080, 1920}, {4, 1, 1920, 1080, 1920, 1080}, {5, 1, 1080, 1920, 1080, 1920},
      {6, 1, 1920, 1080, 1920, 1080}, {7, 1, 1080, 1920, 1080, 1920}, {0, 2, 1920, 1080, 960, 540},
      {1, 2, 1080, 1920, 540, 960},   {0, 3, 1920, 1080, 640, 360},
  };
  for (const Case& c : cases) {
    const Output o = OutputOf(1920, 1080, c.transform, c.scale);
    EXPECT_EQ(o.DeviceWidth(), c.deviceWidth) << "transform " << c.transform;
    EXPECT_EQ(o.DeviceHeight(), c.deviceHeight) << "transform " << c.transform;
    EXPECT_EQ(o.LogicalWidth(), c.logicalWidth) << "transform " << c.transform << " scale " << c.scale;
    EXPECT_EQ(o.LogicalHeight(), c.logicalHeight) << "transform " << c.transform << " scale " << c.scale;
  }
}

TEST(WaylandOutputTest, XdgOutputsLogicalSizeWinsWhereItWasSaid) {
  Output o = OutputOf(2880, 1800, 0, 2);  // at 1.5 the compositor says 1920 x 1200
  o.logical = true;
  o.logicalWidth = 1920;
  o.logicalHeight = 1200;
  EXPECT_EQ(o.LogicalWidth(), 1920);
  EXPECT_EQ(o.LogicalHeight(), 1200);
  o.logicalWidth = o.logicalHeight = 0;  // a position alone: the size from the mode
  EXPECT_EQ(o.LogicalWidth(), 1440);
  EXPECT_EQ(o.LogicalHeight(), 900);
}

TEST(WaylandPresentTest, DeviceSizeAtWholeAndFractionalScales) {
  struct Case {
    int logicalWidth, logicalHeight, fractional, whole;
    int width, height, bufferScale;
  };
  const Case cases[] = {
      {640, 480, 0, 1, 640, 480, 1},
      {640, 480, 0, 2, 1280, 960, 2},
      {640, 480, 120, 1, 640, 480, 1},  // a fractional scale of 1
      {640, 480, 180, 2, 960, 720, 1},  // 1.5: the viewport makes it 640 x 480 points
      {641, 3, 180, 1, 962, 5, 1},      // 961.5 and 4.5 rounded half away from zero
      {641, 481, 150, 1, 801, 601, 1},  // 801.25 and 601.25 rounded down
      {16384, 100, 240, 1, wayland::LargestSide, 200, 1},
      {10000, 10000, 0, 2, wayland::LargestSide, wayland::LargestSide, 2},
  };
  for (const Case& c : cases) {
    const wayland::DeviceSize size =
        wayland::DeviceSizeOf(c.logicalWidth, c.logicalHeight, c.fractional, c.whole);
    EXPECT_EQ(size.width, c.width) << c.logicalWidth << " at " << c.fractional << "/120, " << c.whole;
    EXPECT_EQ(size.height, c.height) << c.logicalHeight << " at " << c.fractional << "/120, " << c.whole;
    EXPECT_EQ(size.bufferScale, c.bufferScale) << c.fractional << "/120, " << c.whole;
  }
}

host::DisplayOptions Windowed() {
  host::DisplayOptions options;
  options.windowed = true;
  return options;
}

TEST(WaylandWindowTest, AWindowIsTheLargestWholeScaleOfItsRoom) {
  struct Case {
    const char* what;
    Output output;
    wayland::WindowRoom room;
    int width, height;
  };
  const Case cases[] = {
      {"1920 x 1080: scale 2", OutputOf(1920, 1080), {}, 1280, 960},
      {"exactly 1280 x 960", OutputOf(1280, 960), {}, 1280, 960},
      {"a frame takes its share", OutputOf(1280, 960), {0, 0, 0, 24}, 640, 480},
      {"bounds over the output", OutputOf(3840, 2160), {1300, 970, 0, 0}, 1280, 960},
      {"bounds less the frame", OutputOf(3840, 2160), {1300, 970, 20, 20}, 640, 480},
      {"bounds of one side only: the output", OutputOf(1920, 1080), {700, 0, 0, 0}, 1280, 960},
      {"points at scale 2: half the device pixels", OutputOf(3840, 2160, 0, 2), {}, 1280, 960},
      {"800 x 500: scale 1", OutputOf(800, 500), {}, 640, 480},
      {"too small for the least window",
       OutputOf(100, 80),
       {},
       host::MinimumWindowWidth,
       host::MinimumWindowHeight},
  };
  for (const Case& c : cases) {
    const host::WindowSize size = wayland::ChooseWindowSize(Windowed(), c.output, c.room, 640, 480);
    EXPECT_EQ(size.width, c.width) << c.what;
    EXPECT_EQ(size.height, c.height) << c.what;
    EXPECT_EQ(size.refusedScale, -1) << c.what;
  }
}

TEST(WaylandWindowTest, ScaledDownTheWindowKeepsThePicturesShape) {
  const host::WindowSize size = wayland::ChooseWindowSize(Windowed(), OutputOf(600, 600), {}, 640, 480);
  EXPECT_EQ(size.width, 600);
  EXPECT_EQ(size.height, 450);
}

TEST(WaylandWindowTest, FillTakesTheLargestSizeOfThePicturesShape) {
  host::DisplayOptions options = Windowed();
  options.fill = true;
  const host::WindowSize size = wayland::ChooseWindowSize(options, OutputOf(1920, 1080), {}, 640, 480);
  EXPECT_EQ(size.width, 1440);
  EXPECT_EQ(size.height, 1080);
}

TEST(WaylandWindowTest, AScaleOrAGeometryTooLargeIsRefusedWithTheScaleThatFits) {
  struct Case {
    const char* what;
    int scale, width, height;
    wayland::WindowRoom room;
    int refusedScale;
  };
  const Case cases[] = {
      {"scale 2 in 1920 x 1080", 2, 0, 0, {}, -1},
      {"scale 3 in 1920 x 1080", 3, 0, 0, {}, 2},
      {"scale 2 with a frame", 2, 0, 0, {0, 0, 0, 200}, 1},
      {"scale 1 in bounds too small", 1, 0, 0, {600, 400, 0, 0}, 0},
      {"geometry that fits", 0, 1920, 1080, {}, -1},
      {"geometry one pixel too wide", 0, 1921, 1080, {}, 2},
      {"geometry under the frame", 0, 1920, 1080, {0, 0, 0, 30}, 2},
  };
  for (const Case& c : cases) {
    host::DisplayOptions options = Windowed();
    options.scale = c.scale;
    options.width = c.width;
    options.height = c.height;
    const host::WindowSize size = wayland::ChooseWindowSize(options, OutputOf(1920, 1080), c.room, 640, 480);
    EXPECT_EQ(size.refusedScale, c.refusedScale) << c.what;
    if (c.scale > 0) {
      EXPECT_EQ(size.width, 640 * c.scale) << c.what;
    } else {
      EXPECT_EQ(size.width, c.width) << c.what;
    }
  }
}

TEST(WaylandWindowTest, FullScreenIsTheOutputsLogicalSizeWhateverIsAsked) {
  host::DisplayOptions options;
  options.scale = 9;  // refused before the window is made, not here
  const host::WindowSize size =
      wayland::ChooseWindowSize(options, OutputOf(3840, 2160, 1, 2), {100, 100, 10, 10}, 640, 480);
  EXPECT_EQ(size.width, 1080);
  EXPECT_EQ(size.height, 1920);
  EXPECT_EQ(size.refusedScale, -1);
}

}  // namespace
