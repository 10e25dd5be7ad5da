#include "platform/os/text_win32.h"

#include <windows.h>  // MultiByteToWideChar, WideCharToMultiByte, FormatMessageW

bool ToUtf16(const std::string& utf8, std::wstring& utf16) {
  utf16.clear();
  if (utf8.empty()) return true;
  if (utf8.find('\0') != std::string::npos || utf8.size() > 0x7FFFFFFF) return false;
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return false;
  utf16.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, utf16.data(), length) ==
         length;
}

std::string ToUtf8(const std::wstring& utf16) {
  if (utf16.empty() || utf16.size() > 0x7FFFFFFF) return "";
  const int size = static_cast<int>(utf16.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return "";
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string ToUtf8(const wchar_t* utf16) { return utf16 == nullptr ? "" : ToUtf8(std::wstring(utf16)); }

std::string SystemMessage(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? ToUtf8(std::wstring(text, length)) : "";
  if (text != nullptr) LocalFree(text);
  // Windows ends its messages with ".\r\n"; the clock's messages go on after them.
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  if (message.empty()) message = "Windows error " + std::to_string(code);
  if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z' && (message.size() < 2 || message[1] > 'Z'))
    message[0] = static_cast<char>(message[0] - 'A' + 'a');
  return message;
}
