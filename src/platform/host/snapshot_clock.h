// snapshot_clock.h - a clock stopped at one moment, for a picture of the screen.
//
// Stands behind the services while the clock paints without a window. The
// first time the run loop waits for a new second, its hands are drawn and the
// screen is settled: the clock keeps that picture, then lets the run end by
// pressing a key and moving the time on.
#pragma once

#include "platform/formats/png_snapshot.h"  // IndexedImage
#include "platform/host/host.h"             // Backend, LocalTime

// The screen as it stands, with the colours it is shown in now, on the 8-bit
// scale a window shows them on (Intensity8 of platform/host/picture.h).
IndexedImage CaptureScreen();

class SnapshotClock final : public host::Backend {
 public:
  explicit SnapshotClock(const LocalTime& moment) : moment_(moment) {}
  LocalTime Now() override { return moment_; }
  void PresentAndWait(const LocalTime& last, int maxMs) override;

  bool Captured() const { return captured_; }
  const IndexedImage& Picture() const { return picture_; }

 private:
  LocalTime moment_;
  bool captured_ = false;
  IndexedImage picture_;
};
