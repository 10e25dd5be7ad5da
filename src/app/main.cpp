// deskclock - a full-screen VGA desk clock.
#include "app/main_sequence.h"  // RunMainSequence
#include "platform/sdl_host.h"  // the window and keyboard

int main() {
  InstallSdlHost({});
  return RunMainSequence();
}
