// deskclock - a full-screen VGA desk clock.
#include <iostream>  // std::cout, std::cerr

#include "app/cli.h"                   // DeskclockMain
#include "app/host_choice.h"           // ChooseHost
#include "platform/os/stop_signals.h"  // SIGINT, SIGTERM, SIGHUP end it at once
#include "platform/x11/x11_host.h"     // the command line an X window names

int main(int argc, char** argv) {
  // Before anything connects to a display: a signal must end the clock in
  // every phase, connecting too.
  InstallStopSignals();
  X11Command(argc, argv);
  return DeskclockMain(argc, argv, ChooseHost(), std::cout, std::cerr);
}
