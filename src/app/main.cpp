// deskclock - a full-screen VGA desk clock.
#include <iostream>  // std::cout, std::cerr

#include "app/cli.h"            // DeskclockMain
#include "platform/sdl_host.h"  // the window and keyboard

namespace {

void InstallSdl(bool windowed, int scale, long long) {
  InstallSdlHost({.windowed = windowed, .scale = scale});
}

}  // namespace

int main(int argc, char** argv) {
  return DeskclockMain(argc, argv, {InstallSdl, nullptr}, std::cout, std::cerr);
}
