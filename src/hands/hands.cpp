#include "hands/hands.h"

#include <cmath>    // std::cos, std::sin
#include <numbers>  // std::numbers::pi

#include "common/clock_state.h"      // centre, radii, Round
#include "platform/host/services.h"  // GetTime

namespace {

constexpr double Pi = std::numbers::pi;

// One end of a hand: `length` along direction `theta` from the centre.
void End(double theta, double lengthX, double lengthY, ScreenPoint& end) {
  end.x = Round(lengthX * std::cos(theta) + ClockCenterX);
  end.y = Round(lengthY * std::sin(theta) + ClockCenterY);
}

}  // namespace

void ComputeHands(HandPoints& hands) {
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  GetTime(hour, minute, second, hundredths);
  if (hour == 12) hour = 0;  // 13 to 23 need no change: 30 x 12 is a full turn

  // Each angle is the negative of its hand's clockwise angle from 12 o'clock.
  const double minuteAngle = static_cast<double>(static_cast<int32_t>(minute) * -6) * Pi / 180;
  const double hourAngle =
      static_cast<double>(static_cast<int32_t>(hour) * -30) * Pi / 180 + minuteAngle / 12;
  const double secondAngle = static_cast<double>(static_cast<int32_t>(second) * -6) * Pi / 180;

  const double rx = ClockRadiusX, ry = ClockRadiusY;
  const double tailX = rx / 8, tailY = ry / 8;
  // Tip direction (-A) - pi/2; the tail points the opposite way, (-A) + pi/2.
  // The tips first, then the tails, as the figures were worked out.
  End(-hourAngle - Pi / 2, rx / 2, ry / 2, hands.Hour.Tip);
  End(-minuteAngle - Pi / 2, rx / 5 * 4, ry / 5 * 4, hands.Minute.Tip);
  End(-secondAngle - Pi / 2, rx / 10 * 9, ry / 10 * 9, hands.Second.Tip);
  End(-hourAngle + Pi / 2, tailX, tailY, hands.Hour.Tail);
  End(-minuteAngle + Pi / 2, tailX, tailY, hands.Minute.Tail);
  End(-secondAngle + Pi / 2, tailX, tailY, hands.Second.Tail);
}
