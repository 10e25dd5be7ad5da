#include "platform/os/terminal.h"

#include <unistd.h>  // isatty, write, STDOUT_FILENO

#include <cerrno>   // errno, EINTR
#include <cstring>  // strerror

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool WriteToStandardOutput(const std::string& bytes, std::string& error) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = std::strerror(written == 0 ? EIO : errno);
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}
