/*
 * Sorts the screen saver's command line into one request, and shows the message box that stands
 * for its settings. A request starts as Settings with no window, so the paths for settings return
 * it without setting a mode. Whatever fits no form becomes Bad with a message for the user.
 */
#include "platform/win32/saver.h"

#include <windows.h>  // MessageBoxW, IsWindow

namespace {

// A window handle in decimal, as Windows writes it; 0 when it is none.
bool ReadHandle(const std::string& text, uintptr_t& handle) {
  // Twenty digits are the most a 64-bit number has; the loop catches those that are still too
  // large.
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  unsigned long long value = 0;
  for (const char c : text) {
    const unsigned long long next = value * 10 + static_cast<unsigned>(c - '0');
    // A product that wrapped past 64 bits no longer divides back to the old value.
    if (next / 10 != value) return false;
    value = next;
  }
  handle = static_cast<uintptr_t>(value);
  // Where uintptr_t is 32 bits, a larger number loses its top bits in the cast and is refused
  // here.
  return handle != 0 && handle == value;
}

}  // namespace

SaverRequest ReadSaverArguments(const std::vector<std::string>& arguments) {
  SaverRequest request;
  if (arguments.size() < 2) return request;  // nothing: the settings
  const std::string& first = arguments[1];
  // Setting bit 0x20 makes a capital small: 'P' (0x50) becomes 'p' (0x70). Without a switch the
  // letter is 0, which matches no case below.
  const char letter =
      first.size() >= 2 && (first[0] == '/' || first[0] == '-') ? static_cast<char>(first[1] | 0x20) : 0;
  // The handle: after a ':' or straight after the letter, or the next word.
  std::string handle = first.size() > 2 ? first.substr(first[2] == ':' ? 3 : 2) : "";
  size_t used = 2;
  // Only a bare two-character switch takes the next word: "/p 123" uses three arguments, "/p:123"
  // two, and anything beyond those is extra.
  if (first.size() == 2 && arguments.size() > 2) {
    handle = arguments[2];
    used = 3;
  }
  const bool extra = arguments.size() > used;
  if (letter == 's' && first.size() == 2 && arguments.size() == 2) {
    request.mode = SaverRequest::FullScreen;
    return request;
  }
  if (letter == 'p') {
    if (!extra && ReadHandle(handle, request.window)) {
      request.mode = SaverRequest::Preview;
      return request;
    }
    request.mode = SaverRequest::Bad;
    request.problem = "/p needs the preview window's handle (/p HWND)";
    return request;
  }
  // The settings, for the dialog's handle when it is one, or none.
  if (letter == 'c' && !extra && (handle.empty() || ReadHandle(handle, request.window))) return request;
  request.mode = SaverRequest::Bad;
  request.problem = "unknown screen saver argument \"" + first.substr(0, 40) + "\" (use /s, /p HWND or /c)";
  return request;
}

void ShowSaverSettings(uintptr_t owner) {
  HWND window = reinterpret_cast<HWND>(owner);
  // The dialog that asked may be gone by now, and MessageBoxW fails with an owner that is no
  // window.
  if (window != nullptr && !IsWindow(window)) window = nullptr;
  MessageBoxW(window,
              L"The deskclock screen saver has nothing to set: it shows the clock on every monitor, "
              L"at the largest size that stays sharp, and ends when you move the mouse or press a key.\n\n"
              L"As a program, deskclock.exe takes options: --window, --scale N, --fill, --theme NAME, "
              L"--display N, --geometry WxH+X+Y, --at 'YYYY-MM-DD HH:MM:SS' and --snapshot FILE.png. "
              L"Hold Ctrl to step through the colour themes. Run deskclock.exe --help in a "
              L"Command Prompt for all of them.",
              L"deskclock screen saver", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
