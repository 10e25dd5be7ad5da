#include "app/startup.h"

#include "common/clock_state.h"               // the state set here
#include "face/date_panel.h"                  // ShownPanel
#include "platform/formats/builtin_images.h"  // the executable's own images
#include "platform/graph/graph.h"             // registration, InitGraph, screen size
#include "platform/host/services.h"           // Halt
#include "platform/host/services_host.h"      // ResetServices
#include "scene/ray_tracer.h"                 // RayCount

BuiltinImageSet BuiltinImages = {
    {EgavgaDriverImage, EgavgaDriverImageSize},
    {TriplexFontImage, TriplexFontImageSize},
    {SmallFontImage, SmallFontImageSize},
};

void RegisterBuiltins() {
  if (RegisterBGIdriver(BuiltinImages.driver.data, BuiltinImages.driver.size) < 0) Halt(1);
  if (RegisterBGIfont(BuiltinImages.triplex.data, BuiltinImages.triplex.size) < 0) Halt(1);
  if (RegisterBGIfont(BuiltinImages.small.data, BuiltinImages.small.size) < 0) Halt(1);
}

void InitClockScreen() {
  int16_t graphDriver = VGA;
  int16_t graphMode = VGAHi;
  InitGraph(graphDriver, graphMode, "");
  if (GraphResult() != grOk) Halt(1);

  ScreenMaxX = GetMaxX();
  ScreenMaxY = GetMaxY();
  uint16_t xasp = 0, yasp = 0;
  GetAspectRatio(xasp, yasp);

  // The division truncates before the multiplication, as the layout was made.
  ClockCenterX = (ScreenMaxX / 11) * 9;
  ClockCenterY = (ScreenMaxY / 7) * 2;
  ClockRadiusX = Round(static_cast<double>(ScreenMaxX * 2) / 10 * 4 / 5);
  ClockRadiusY = Round(static_cast<double>(static_cast<int32_t>(xasp) * ClockRadiusX) / yasp);

  DateBackColor = 0;
  HandColor = 3;
  SecondHandColor = 1;
  TextColor = 15;
  ThemeNumber = 1;
  RightSideFill = 0;
  AnchorFill = 0;
}

void ResetClockState() {
  ScreenMaxX = ScreenMaxY = 0;
  ClockCenterX = ClockCenterY = 0;
  ClockRadiusX = ClockRadiusY = 0;
  TextColor = DateBackColor = HandColor = SecondHandColor = 0;
  ThemeNumber = 0;
  RightSideFill = AnchorFill = 0;
  RayCount = 0;
  ShownPanel = PanelContents{};
  ResetServices();
}
