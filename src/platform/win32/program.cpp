/*
 * Turns the UTF-16 command line and module path into UTF-8, and wraps standard output and error in
 * streams with a buffer of their own. Text collects there until the buffer is full, flushed or
 * destroyed; Flush then asks Target for a handle and writes in the way that handle needs. Both
 * streams are built at their first use and share one attempt to attach to a console.
 */
#include "platform/win32/program.h"

#include <windows.h>  // GetCommandLineW, AttachConsole, WriteConsoleW
// After windows.h, whose types it uses.
#include <shellapi.h>  // CommandLineToArgvW

#include <cwctype>    // towlower
#include <streambuf>  // the streams' buffers

#include "platform/os/text_win32.h"  // ToUtf8, ToUtf16

namespace {

// Where standard output or error goes: its redirection when there is one,
// else the parent's console, attached on the first write. A console takes
// UTF-16 (WriteConsoleW), whatever its code page; a file or pipe the bytes.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(DWORD which) : which_(which) { setp(buffer_, buffer_ + sizeof buffer_); }
  ~ConsoleBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    // Flush comes first because it resets the put pointers, which leaves room for c. An eof
    // argument asks for the flush alone.
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Flush() ? 0 : -1; }

 private:
  HANDLE Target() {
    HANDLE handle = GetStdHandle(which_);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) return handle;
    // Static in a member function, so both buffers share the one result: a process has at most one
    // console, and a second attach would fail.
    static bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (!attached) return nullptr;
    handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    // The next Flush finds this handle through GetStdHandle, so CONOUT$ is opened once a stream.
    SetStdHandle(which_, handle);
    return handle;
  }

  bool Flush() {
    const std::string text(pbase(), static_cast<size_t>(pptr() - pbase()));
    // The text is already copied, so the buffer is free again whatever the write returns; text
    // that fails is not kept for another try.
    setp(buffer_, buffer_ + sizeof buffer_);
    if (text.empty()) return true;
    const HANDLE handle = Target();
    if (handle == nullptr) return true;  // started from Explorer: nowhere to print, as intended
    DWORD mode = 0, written = 0;
    // GetConsoleMode succeeds only for a console, which tells it from a file or pipe.
    if (GetConsoleMode(handle, &mode) != 0) {
      // A character cut between two flushes waits for the rest.
      std::string whole = pendingUtf8_ + text;
      size_t cut = whole.size();
      size_t back = 0;
      while (back < 3 && back < whole.size() &&
             (static_cast<unsigned char>(whole[whole.size() - 1 - back]) & 0xC0) == 0x80)
        ++back;
      if (back < whole.size() && static_cast<unsigned char>(whole[whole.size() - 1 - back]) >= 0xC0)
        cut -= back + 1;
      pendingUtf8_ = whole.substr(cut);
      std::wstring wide;
      if (!ToUtf16(whole.substr(0, cut), wide)) wide.assign(whole.begin(), whole.begin() + cut);
      return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
    size_t done = 0;
    // WriteFile may take only part of the text, so the rest is offered again; a write of 0 bytes
    // counts as failure, or the loop could spin forever.
    while (done < text.size()) {
      if (WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) ==
              0 ||
          written == 0)
        return false;
      done += written;
    }
    return true;
  }

  DWORD which_;
  char buffer_[1024];
  std::string pendingUtf8_;
};

}  // namespace

std::vector<std::string> ProgramArguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; words != nullptr && i < count; ++i) arguments.push_back(ToUtf8(words[i]));
  // CommandLineToArgvW returns the pointers and words in one block, so one LocalFree ends them
  // all.
  if (words != nullptr) LocalFree(words);
  // Callers can rely on at least one element, even when the split fails.
  if (arguments.empty()) arguments.emplace_back("deskclock");
  return arguments;
}

std::string ProgramFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    // A path cut short returns the full buffer size, so only a smaller length proves it fitted;
    // otherwise the buffer doubles, 260 to 520 and on.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  return ToUtf8(name);
}

std::ostream& ProgramOutput() {
  // Declared before the stream, so it is destroyed after it, and its destructor writes what is
  // left at exit.
  static ConsoleBuffer buffer(STD_OUTPUT_HANDLE);
  static std::ostream stream(&buffer);
  return stream;
}

std::ostream& ProgramErrors() {
  static ConsoleBuffer buffer(STD_ERROR_HANDLE);
  static std::ostream stream(&buffer);
  return stream;
}
