#include "face/face.h"

#include <cmath>  // std::cos, std::sin

#include "common/clock_state.h"    // the dial's geometry and colours, Round, Low16, centring
#include "platform/graph/graph.h"  // drawing and text

const NumeralPlace NumeralPlacement[12] = {
    {-1.0471975512, -5, -2},    // 1
    {-0.5235987756, -12, -4},   // 2
    {0.0, -15, -10},            // 3
    {-5.7595865316, -15, -15},  // 4
    {-5.2359877560, -10, -20},  // 5
    {-4.7123889804, -4, -20},   // 6
    {-4.1887902048, 0, -20},    // 7
    {-3.6651914292, 5, -15},    // 8
    {-3.1415926536, 5, -10},    // 9
    {-2.6179938780, 5, -5},     // 10
    {-2.0943951024, 0, 0},      // 11
    {-1.5707963268, -8, 0},     // 12
};

const std::string_view CaptionLine1 = "\x9F\x20\x92\x85\x81\x9F\x20\x8B\x9E\x81\x8B\x9E";
const std::string_view CaptionLine2 = "!!! ";
const std::string_view HintLine =
    "\x8A\xAB\xA0\xA2\xA8\xE8\xA5\xA9\x20"
    "Ctrl"
    "\x20\xA8\xA7\xAC\xA5\xAD\xA8\x20\xE6\xA2\xA5\xE2\x20!!!";

namespace {

// Width references for the two caption lines (see Spaces15).
constexpr std::string_view Spaces4 = "    ";
constexpr std::string_view Spaces12 = "            ";

}  // namespace

NumeralPosition NumeralCorner(int n) {
  const NumeralPlace& p = NumeralPlacement[n - 1];
  // Summed in this order so the rounding sees the same value every time.
  const double x = static_cast<double>(ClockRadiusX) * std::cos(p.Angle) + ClockCenterX + p.OffsetX;
  const double y = static_cast<double>(ClockRadiusY) * std::sin(p.Angle) + ClockCenterY + p.OffsetY;
  return {Low16(Round(x)), Low16(Round(y))};
}

void DrawClockFace() {
  const int16_t cx = Low16(ClockCenterX), cy = Low16(ClockCenterY);

  SetFillStyle(SolidFill, DateBackColor);
  SetColor(DateBackColor);
  FillEllipse(cx, cy, static_cast<uint16_t>(ClockRadiusX + 8), static_cast<uint16_t>(ClockRadiusY + 8));

  // Three bands of three rings, outermost first; the middle band is a theme
  // colour and changes shade with the theme.
  constexpr int16_t BandColour[3] = {0, 7, 15};
  for (int32_t k = 0; k <= 8; ++k) {
    if (k % 3 == 0) SetColor(BandColour[k / 3]);
    Circle(cx, cy, static_cast<uint16_t>(ClockRadiusX + 8 - k));
  }

  // The hub is filled inside a white outline, which is then turned black, so
  // the fill has a border of its own colour to stop at.
  const auto hubRadius = static_cast<uint16_t>(ClockRadiusX / 30);
  SetFillStyle(SolidFill, 15);
  Circle(cx, cy, hubRadius);
  FloodFill(cx, cy, 15);
  SetColor(0);
  Circle(cx, cy, hubRadius);

  SetColor(TextColor);
  NumeralPosition corner[12];
  for (int n = 1; n <= 12; ++n) corner[n - 1] = NumeralCorner(n);
  SetTextStyle(TriplexFont, HorizDir, 1);
  for (int n = 1; n <= 12; ++n) {
    const char digits[2] = {static_cast<char>(n < 10 ? '0' + n : '1'), static_cast<char>('0' + n % 10)};
    const std::string_view text = n < 10 ? std::string_view(digits, 1) : std::string_view(digits, 2);
    OutTextXY(corner[n - 1].x, corner[n - 1].y, text);
  }

  int16_t crownColour = 15;
  SetColor(crownColour);
  for (int32_t i = 1; i <= 20; ++i) {
    Line(Low16(ClockCenterX + ClockRadiusX + 8), Low16(ClockCenterY - 10 + i),
         Low16(ClockCenterX + ClockRadiusX + 13), Low16(ClockCenterY - 10 + i));
    crownColour = crownColour == 15 ? 0 : 15;
    SetColor(crownColour);
  }

  SetTextStyle(DefaultFont, HorizDir, 0);
  const int32_t captionTop = ClockCenterY - ClockRadiusY / 2;
  OutTextXY(Low16(CentredLeft(int32_t{TextWidth(Spaces12)})), Low16(captionTop), CaptionLine1);
  OutTextXY(Low16(CentredLeft(int32_t{TextWidth(Spaces4)})),
            Low16(captionTop + int32_t{TextHeight(HeightReference)} + 4), CaptionLine2);

  OutTextXY(Low16(ScreenMaxX / 2 - int32_t{TextWidth(Spaces15)}),
            Low16(ScreenMaxY - 2 * int32_t{TextHeight(HeightReference)}), HintLine);
}
