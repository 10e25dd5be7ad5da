// wayland_wait.h - the Wayland host's backend: the time, the compositor's
// events read without waiting (Poll), and the wait for the next second: a
// poll() on the connection and on the stop signals' pipe.
#pragma once

#include "platform/host/host.h"  // Backend

namespace wayland {

// The backend the host installs.
host::Backend& WaylandBackend();

// Notes that a key, Ctrl or a close arrived, so that the wait returns.
void InputArrived();

}  // namespace wayland
