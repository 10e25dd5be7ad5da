// deskclock - a full-screen VGA desk clock.
#include "app/run_loop.h"    // RunClock
#include "app/startup.h"     // RegisterBuiltins, InitClockScreen
#include "face/face.h"       // DrawClockFace
#include "platform/graph.h"  // CloseGraph
#include "scene/scene.h"     // DrawScene

int main() {
  RegisterBuiltins();
  InitClockScreen();
  DrawScene();
  DrawClockFace();
  RunClock();
  CloseGraph();
  return 0;
}
