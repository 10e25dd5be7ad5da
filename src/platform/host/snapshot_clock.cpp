#include "platform/host/snapshot_clock.h"

#include "common/calendar.h"            // AddSeconds
#include "platform/graph/graph_host.h"  // the screen and its colours
#include "platform/host/picture.h"      // Intensity8, as the window shows colours

IndexedImage CaptureScreen() {
  IndexedImage image;
  if (!GraphIsOpen()) return image;
  image.width = ScreenWidth();
  image.height = ScreenHeight();
  const uint8_t* pixels = ScreenPixels();
  image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < image.palette.size(); ++i) {
    const Rgb6 shown = ShownColour(static_cast<int>(i));
    image.palette[i] = {Intensity8(shown.red), Intensity8(shown.green), Intensity8(shown.blue)};
  }
  return image;
}

void SnapshotClock::PresentAndWait(const LocalTime&, int) {
  if (!captured_) {
    picture_ = CaptureScreen();
    captured_ = true;
    PushKeystroke('\r');
  }
  // Every wait ends with a new second, so the run loop cannot stand still.
  moment_ = AddSeconds(moment_, 1);
}
