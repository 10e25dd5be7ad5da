// A file replaced whole on Windows: a new file beside the target, written
// through to the disk, then put in the target's place by ReplaceFileW
// (which keeps the old file's attributes and security) or, for a new name,
// MoveFileExW, both with write-through. Until it takes the target's place the
// new file is marked for deletion, so that a process ended meanwhile (a
// console closed, Ctrl+C) leaves nothing behind.
#include "platform/os/atomic_file.h"

#include <fcntl.h>    // _O_BINARY, _O_WRONLY
#include <io.h>       // _open_osfhandle, _fdopen
#include <windows.h>  // CreateFileW, ReplaceFileW, MoveFileExW

#include <cerrno>   // errno
#include <cstring>  // strerror

#include "platform/os/text_win32.h"  // ToUtf16, SystemMessage

#undef ReplaceFile  // windows.h's name for ReplaceFileW; the clock's own is meant

namespace {

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

// A file handle is closed with the scope.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

bool MarkForDeletion(HANDLE file, bool deleteIt) {
  FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(deleteIt ? TRUE : FALSE)};
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// What the path holds: "" for a regular file (`exists`) or nothing yet in a
// folder that is there, else the refusal. Links are followed (by opening
// the path), as on Linux; what they name is the target.
std::string ResolveTarget(const std::wstring& path, std::wstring& target, bool& exists) {
  target = path;
  exists = false;
  Handle file;
  file.h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file.h == INVALID_HANDLE_VALUE) {
    const DWORD why = GetLastError();
    if (why == ERROR_PATH_NOT_FOUND) return "no such folder";
    if (why == ERROR_DIRECTORY || why == ERROR_INVALID_NAME) return "not a folder";
    if (why != ERROR_FILE_NOT_FOUND) return SystemMessage(why);
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return "a dangling symbolic link";
    const DWORD folder = GetFileAttributesW(FolderOf(path).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES) return "no such folder";
    return (folder & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "" : "not a folder";
  }
  if (GetFileType(file.h) != FILE_TYPE_DISK) return "not a regular file (a device)";
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.h, &info)) return SystemMessage(GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "not a regular file (a folder)";
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return "the file is read-only";
  wchar_t final[MAX_PATH * 4];
  const DWORD length = GetFinalPathNameByHandleW(file.h, final, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  if (length > 0 && length < MAX_PATH * 4) target.assign(final, length);
  exists = true;
  return "";
}

// Writes through `write` into the open file `file` (taken over: closed here).
bool WriteThrough(HANDLE file, const StreamWriter& write, std::string& error) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    error = "cannot open the new file";
    return false;
  }
  FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) {
    _close(fd);
    error = "cannot open the new file";
    return false;
  }
  errno = 0;
  bool ok = write(stream, error);
  if (ok && std::fflush(stream) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (ok && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) {
    ok = false;
    error = SystemMessage(GetLastError());
  }
  if (ok) ok = MarkForDeletion(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), false);
  if (std::fclose(stream) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok && error.empty()) error = "the new file could not be written";
  return ok;
}

}  // namespace

bool ReplaceFile(const std::string& path, const StreamWriter& write, std::string& error) {
  error.clear();
  std::wstring wide, target;
  if (!ToUtf16(path, wide) || wide.empty()) {
    error = "not a file name Windows takes";
    return false;
  }
  bool exists = false;
  error = ResolveTarget(wide, target, exists);
  if (!error.empty()) return false;
  const std::wstring folder = FolderOf(target);
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder + L"\\.deskclock-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64() + attempt) + L".tmp";
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    error = "its folder takes no new file: " + SystemMessage(GetLastError());
    return false;
  }
  if (!MarkForDeletion(file, true)) {
    CloseHandle(file);
    DeleteFileW(temporary.c_str());
    error = SystemMessage(GetLastError());
    return false;
  }
  if (!WriteThrough(file, write, error)) {
    DeleteFileW(temporary.c_str());  // gone already, unless the mark was taken back
    return false;
  }
  const bool moved = exists ? ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0 ||
                                  MoveFileExW(temporary.c_str(), target.c_str(),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                            : MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  if (!moved) {
    error = SystemMessage(GetLastError());
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

bool WriteToMemory(const StreamWriter& write, std::string& bytes, std::string& error) {
  // msvcrt has no memory streams: a temporary file that never reaches the
  // disk unless memory runs short, deleted as it closes.
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"dkc", 0, name) == 0) {
    error = SystemMessage(GetLastError());
    return false;
  }
  const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = SystemMessage(GetLastError());
    DeleteFileW(name);
    return false;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  FILE* stream = fd >= 0 ? _fdopen(fd, "w+b") : nullptr;
  if (stream == nullptr) {
    if (fd >= 0)
      _close(fd);
    else
      CloseHandle(file);
    error = "cannot open a temporary file";
    return false;
  }
  bool ok = write(stream, error) && std::fflush(stream) == 0;
  if (ok) {
    const long size = std::ftell(stream);
    ok = size >= 0 && std::fseek(stream, 0, SEEK_SET) == 0;
    if (ok) {
      bytes.resize(static_cast<size_t>(size));
      ok = std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    }
    if (!ok) error = std::strerror(errno);
  }
  std::fclose(stream);
  if (!ok && error.empty()) error = "the picture could not be made";
  return ok;
}
