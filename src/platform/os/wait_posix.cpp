#include "platform/os/wait.h"

#include <poll.h>  // poll

#include <cerrno>  // EINTR
#include <vector>  // the descriptors polled

#include "platform/os/clock.h"  // MonotonicMs, for what is left after a signal

int WaitForAny(std::span<const WaitHandle> handles, int maxMs) {
  std::vector<pollfd> polled;
  polled.reserve(handles.size());
  for (const WaitHandle handle : handles)
    polled.push_back({handle == NoWaitHandle ? -1 : static_cast<int>(handle), POLLIN, 0});
  const long long until = maxMs > 0 ? MonotonicMs() + maxMs : 0;
  for (int ms = maxMs;;) {
    const int ready = poll(polled.data(), polled.size(), ms);
    if (ready < 0 && errno != EINTR) return WaitFailed;
    if (ready > 0) {
      // Whatever poll reports of a descriptor (data, a hang-up, an error)
      // is for its reader to find out.
      for (size_t i = 0; i < polled.size(); ++i) {
        if ((polled[i].revents & POLLNVAL) != 0) return WaitFailed;
        if (polled[i].revents != 0) return static_cast<int>(i);
      }
    }
    if (ready == 0) return WaitTimedOut;
    if (maxMs > 0) {
      const long long left = until - MonotonicMs();
      if (left <= 0) return WaitTimedOut;
      ms = static_cast<int>(left);
    }
  }
}
