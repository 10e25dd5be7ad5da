// silent_x - an X display that accepts connections and never answers, as
// a stale ssh -X tunnel does. Listens on the abstract socket of the first
// free display number from 500 on (nothing is made in the file system),
// prints the number, then takes every connection and holds it open without
// ever replying, until it is killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The abstract name Xlib tries first for display `n`.
bool Listen(int fd, int n) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 16) == 0;
}

bool TakenInFiles(int n) {
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
  return access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0;
}

}  // namespace

int main() {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 1;
  int n = 500;
  for (; n < 1000; ++n) {
    if (TakenInFiles(n)) continue;
    if (Listen(fd, n)) break;
    if (errno != EADDRINUSE) return 1;
  }
  if (n == 1000) return 1;
  std::printf("%d\n", n);
  std::fflush(stdout);

  std::vector<int> held;  // open and unanswered, so the client keeps waiting
  for (;;) {
    const int client = accept(fd, nullptr, nullptr);
    if (client >= 0)
      held.push_back(client);
    else if (errno != EINTR)
      return 1;
  }
}
