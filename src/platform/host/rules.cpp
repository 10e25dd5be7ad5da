/*
 * Settles the choices that do not depend on a display system: picture placement, window size and
 * position, colour depth, and the wait between seconds. The placing and sizing functions work from
 * their arguments alone, on top of picture.h's fitting. The wait drives a host through
 * Connection's virtual methods, whose two clock methods have defaults here. CloseOnce carries one
 * flag from one close request to the next.
 */
#include "platform/host/rules.h"

#include <algorithm>  // std::max, std::min
#include <bit>        // std::popcount

#include "platform/os/clock.h"  // MonotonicMs

namespace host {

Placement PlaceForOptions(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight,
                          const DisplayOptions& options) {
  // In a 1920 x 1080 target a 640 x 480 picture fits at scale 2 at most, so a request for 3 falls
  // through to the general placement.
  if (!options.windowed && !options.givenWindow && options.scale > 0 &&
      options.scale <= FitScale(targetWidth, targetHeight, pictureWidth, pictureHeight))
    return CentrePicture(targetWidth, targetHeight, pictureWidth, pictureHeight, options.scale);
  return PlacePicture(options.fill ? PictureFit::Fill : PictureFit::WholeScale, targetWidth, targetHeight,
                      pictureWidth, pictureHeight);
}

WindowSize SizeWindow(int roomWidth, int roomHeight, int perPoint, int pictureWidth, int pictureHeight,
                      const DisplayOptions& options) {
  perPoint = std::max(perPoint, 1);
  roomWidth = std::max(roomWidth, 0);
  roomHeight = std::max(roomHeight, 0);
  const int fits = std::max(FitScale(roomWidth, roomHeight, pictureWidth, pictureHeight), 0);
  WindowSize size;
  int width = 0, height = 0;
  if (options.width > 0 && options.height > 0) {
    width = options.width;
    height = options.height;
    // A refusal is only recorded: the window keeps the size asked for, and the caller must look at
    // refusedScale.
    if (width > roomWidth || height > roomHeight) size.refusedScale = fits;
  } else if (options.scale > 0) {
    width = pictureWidth * options.scale;
    height = pictureHeight * options.scale;
    if (options.scale > fits) size.refusedScale = fits;
  } else {
    const Placement p = PlacePicture(options.fill ? PictureFit::Fill : PictureFit::WholeScale, roomWidth,
                                     roomHeight, pictureWidth, pictureHeight);
    // A placement fills in its width and height only at scale 0; at a whole scale the size has to
    // be multiplied out.
    width = p.scale > 0 ? pictureWidth * p.scale : p.width;
    height = p.scale > 0 ? pictureHeight * p.scale : p.height;
  }
  // Rounds up, so that no device pixel is lost: 641 pixels at 2 per point give 321 points, not
  // 320.
  size.width = std::max((width + perPoint - 1) / perPoint, MinimumWindowWidth);
  size.height = std::max((height + perPoint - 1) / perPoint, MinimumWindowHeight);
  return size;
}

FramePosition PlaceFrame(const PixelRect& usable, int frameWidth, int frameHeight,
                         const DisplayOptions& options) {
  FramePosition at{usable.x + (usable.width - frameWidth) / 2, usable.y + (usable.height - frameHeight) / 2};
  if (options.placed) {
    // From the right, the frame's own width comes off too: in an area 1920 wide from x 0, offset
    // 10 and frame 660 give x 1250.
    at.x = options.fromRight ? usable.x + usable.width - options.x - frameWidth : usable.x + options.x;
    at.y = options.fromBottom ? usable.y + usable.height - options.y - frameHeight : usable.y + options.y;
  }
  return at;
}

int ChannelBits(uint32_t mask) { return std::popcount(mask); }

bool ShowsEveryColour(const ChannelMasks& masks) {
  // A missing mask counts as 0 bits, so palette targets fail; a 5-6-5 format passes.
  return ChannelBits(masks.red) >= 5 && ChannelBits(masks.green) >= 5 && ChannelBits(masks.blue) >= 5;
}

void CloseOnce::Request() {
  if (sent_) return;
  sent_ = true;
  PushKeystroke(27);
}

int Connection::MsUntilChange(const LocalTime& last, long long clockOffsetSeconds) {
  return MsUntilTimeOfDayChanges(last, clockOffsetSeconds);
}

long long Connection::ElapsedMs() { return MonotonicMs(); }

void PresentAndWaitOn(Connection& connection, const LocalTime& last, int maxMs,
                      long long clockOffsetSeconds) {
  EndIfSignalled();
  connection.Present();
  const long long start = connection.ElapsedMs();
  for (;;) {
    if (connection.HandlePending()) return;
    connection.Present();  // after an exposure, at once
    int wait = connection.MsUntilChange(last, clockOffsetSeconds);
    if (wait <= 0) return;
    if (maxMs >= 0) {
      const long long spent = connection.ElapsedMs() - start;
      if (spent >= maxMs) return;
      // Since spent is below maxMs here, the cast cannot overflow and the wait stays at least 1
      // ms, as WaitUpTo requires.
      wait = std::min(wait, maxMs - static_cast<int>(spent));
    }
    const bool input = connection.WaitUpTo(wait);
    EndIfSignalled();
    // A wait that ends without input goes round again: events are handled, the picture is shown
    // and both limits are measured afresh.
    if (input) return;
  }
}

}  // namespace host
