// The terminal on Windows is a console: a file, a pipe or NUL is none. What
// goes to standard output goes as bytes: the C library's text mode would
// turn every 0x0A of a picture into 0x0D 0x0A.
#include "platform/os/terminal.h"

#include <windows.h>  // GetStdHandle, GetConsoleMode
// After windows.h.
#include <fcntl.h>  // _O_BINARY
#include <io.h>     // _setmode, _write, _fileno

#include <cstdio>  // stdout

#include "platform/os/text_win32.h"  // SystemMessage

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool StandardOutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

bool StandardErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

bool WriteToStandardOutput(const std::string& bytes, std::string& error) {
  std::fflush(stdout);
  const int fd = _fileno(stdout);
  if (fd < 0) {
    error = "there is no standard output";
    return false;
  }
  _setmode(fd, _O_BINARY);
  for (size_t done = 0; done < bytes.size();) {
    const size_t chunk = bytes.size() - done < (1u << 30) ? bytes.size() - done : (1u << 30);
    const int written = _write(fd, bytes.data() + done, static_cast<unsigned>(chunk));
    if (written <= 0) {
      error = written == 0 ? "nothing was written" : SystemMessage(GetLastError());
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}
