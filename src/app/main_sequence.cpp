#include "app/main_sequence.h"

#include "app/run_loop.h"          // RunClock
#include "app/startup.h"           // RegisterBuiltins, InitClockScreen
#include "face/face.h"             // DrawClockFace
#include "platform/graph/graph.h"  // CloseGraph
#include "scene/scene.h"           // DrawScene

int RunMainSequence(void (*afterScene)()) {
  RegisterBuiltins();
  InitClockScreen();
  DrawScene();
  if (afterScene != nullptr) afterScene();
  DrawClockFace();
  RunClock();
  CloseGraph();
  return 0;
}
