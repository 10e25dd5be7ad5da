// Waiting on handles on Windows: events, processes and the other objects
// WaitForMultipleObjects takes (a descriptor is none of them).
#include "platform/os/wait.h"

#include <windows.h>  // WaitForMultipleObjects

#include <vector>  // the handles waited on, and where each came from

int WaitForAny(std::span<const WaitHandle> handles, int maxMs) {
  std::vector<HANDLE> waited;
  std::vector<int> from;
  for (size_t i = 0; i < handles.size(); ++i) {
    if (handles[i] == NoWaitHandle) continue;
    waited.push_back(reinterpret_cast<HANDLE>(handles[i]));
    from.push_back(static_cast<int>(i));
  }
  if (waited.size() > MAXIMUM_WAIT_OBJECTS) return WaitFailed;
  const DWORD timeout = maxMs < 0 ? INFINITE : static_cast<DWORD>(maxMs);
  if (waited.empty()) {
    if (maxMs < 0) return WaitFailed;  // nothing would ever wake it
    Sleep(timeout);
    return WaitTimedOut;
  }
  const DWORD result =
      WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, timeout);
  if (result == WAIT_TIMEOUT) return WaitTimedOut;
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + waited.size()) return from[result - WAIT_OBJECT_0];
  if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + waited.size())
    return from[result - WAIT_ABANDONED_0];
  return WaitFailed;
}
