#include "platform/os/atomic_file.h"

#include <fcntl.h>         // open, openat, fallocate
#include <limits.h>        // PATH_MAX
#include <poll.h>          // waiting for a sync or a signal
#include <signal.h>        // the signals that stop the program, held while a new file exists
#include <sys/signalfd.h>  // a signal waited for beside the sync
#include <sys/stat.h>      // lstat, fchmod, umask
#include <sys/wait.h>      // the sync's first process, gone at once
#include <unistd.h>        // fsync, close, unlinkat, readlink, fchown

#include <cerrno>   // errno
#include <cstdio>   // FILE, renameat, renameat2, open_memstream
#include <cstdlib>  // free
#include <cstring>  // strerror, sigabbrev_np
#include <ctime>    // clock_gettime, for the temporary file's name
#include <utility>  // move
#include <vector>   // a link's name

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The signals that stop a process, held back while a new file exists, and
// watched: one that comes abandons the write. Only those that would act
// are watched: an ignored one (nohup's SIGHUP) changes nothing, and one the
// caller blocks already is the caller's to let through. A write past the
// file size limit raises SIGXFSZ as well as failing: that failure is
// reported like any other, so the signal is taken back.
class HeldSignals {
 public:
  HeldSignals() {
    sigemptyset(&watched_);
    sigset_t blocked;
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      struct sigaction action {};
      sigaction(signal, nullptr, &action);
      if (action.sa_handler != SIG_IGN && sigismember(&blocked, signal) == 0) sigaddset(&watched_, signal);
    }
    sigset_t held = watched_;
    sigaddset(&held, SIGXFSZ);
    sigset_t pending;
    sigpending(&pending);
    xfszWasPending_ = sigismember(&pending, SIGXFSZ) == 1;
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
    watch_ = signalfd(-1, &watched_, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~HeldSignals() {
    if (watch_ >= 0) close(watch_);
    sigset_t pending;
    sigpending(&pending);
    if (!xfszWasPending_ && sigismember(&pending, SIGXFSZ) == 1 && sigismember(&saved_, SIGXFSZ) == 0) {
      sigset_t xfsz;
      sigemptyset(&xfsz);
      sigaddset(&xfsz, SIGXFSZ);
      const timespec now{};
      sigtimedwait(&xfsz, nullptr, &now);
    }
    // A stop signal that came meanwhile acts here.
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // A watched signal that has come, 0 when none has.
  int Pending() const {
    sigset_t pending;
    sigpending(&pending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      if (sigismember(&watched_, signal) == 1 && sigismember(&pending, signal) == 1) return signal;
    }
    return 0;
  }

  // Waits until `done` can be read or is closed (0) or a watched signal
  // comes (the signal), whichever is first; -1 when it cannot wait for both.
  int WaitFor(int done) const {
    pollfd both[2] = {{watch_, POLLIN, 0}, {done, POLLIN, 0}};
    if (watch_ < 0) return -1;
    for (;;) {
      const int signal = Pending();
      if (signal != 0) return signal;
      if ((both[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return 0;
      if (poll(both, 2, -1) < 0 && errno != EINTR) return -1;
    }
  }

 private:
  sigset_t watched_{}, saved_{};
  bool xfszWasPending_ = false;
  int watch_ = -1;
};

// Syncs the file open at `fd` unless a stop signal comes first: 0 when it
// reached the disk, the signal when one came, -1 with errno when the sync
// failed. An fsync that the disk holds up cannot be cut short, and a
// thread stuck in one would keep even a dying process from being reported
// dead until it returns; so the sync runs in a process of its own, which
// no one waits for (its parent leaves at once and init takes it), and this
// one waits for its answer or a signal, whichever is first. Abandoned, the
// sync still ends in its own time.
int SyncUnlessStopped(int fd, const HeldSignals& held) {
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return fsync(fd) == 0 ? 0 : -1;
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls from here: the caller may have threads.
    if (fork() == 0) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGPIPE, &ignore, nullptr);  // no one may be left to read the answer
      const int failure = fsync(fd) == 0 ? 0 : errno;
      [[maybe_unused]] const ssize_t n = write(answer[1], &failure, sizeof failure);
    }
    _exit(0);
  }
  close(answer[1]);
  if (child < 0) {
    close(answer[0]);
    return fsync(fd) == 0 ? 0 : -1;
  }
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  const int signal = held.WaitFor(answer[0]);
  if (signal > 0) {
    close(answer[0]);
    return signal;
  }
  int failure = 0;
  ssize_t got = 0;
  do {
    got = read(answer[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(answer[0]);
  if (got != static_cast<ssize_t>(sizeof failure)) return fsync(fd) == 0 ? 0 : -1;  // no syncer: here, then
  if (failure != 0) {
    errno = failure;
    return -1;
  }
  return 0;
}

std::string Interrupted(int signal) {
  const char* name = sigabbrev_np(signal);
  return std::string("interrupted by SIG") + (name != nullptr ? name : "?");
}

// So that the rename itself survives a crash; a folder that cannot be
// opened for this costs only that. A signal need not wait for it: the new
// file is in its place by then.
void SyncFolder(int folder, const HeldSignals& held) {
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SyncUnlessStopped(fd, held);
  close(fd);
}

// What a path holds, for a refusal.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "neither a file nor a folder";
}

// Where a picture asked for at a path goes: a regular file that is there
// (`exists`, with its `status`), or a new one.
struct Target {
  std::string path;
  bool exists = false;
  struct stat status {};
};

// Why a new file cannot be made at `path`, whose last part does not exist;
// "" when its folder is there.
std::string CheckFolder(const std::string& path) {
  struct stat status {};
  if (stat(FolderOf(path).c_str(), &status) != 0) {
    if (errno == ENOENT) return "no such folder";
    if (errno == ENOTDIR) return "not a folder";
    return std::strerror(errno);
  }
  return S_ISDIR(status.st_mode) ? "" : "not a folder";
}

// Where the symbolic link at `link` points, read as the system would:
// relative to the link's own folder. "" then, else why it cannot be read.
std::string ReadLink(const std::string& link, std::string& next) {
  std::vector<char> name(PATH_MAX);
  const ssize_t length = readlink(link.c_str(), name.data(), name.size());
  if (length < 0) return std::strerror(errno);
  if (static_cast<size_t>(length) == name.size()) return std::strerror(ENAMETOOLONG);
  next.assign(name.data(), static_cast<size_t>(length));
  const size_t slash = link.rfind('/');
  if (!next.starts_with('/') && slash != std::string::npos) next.insert(0, link, 0, slash + 1);
  return "";
}

// Follows symbolic links from `path` to what they finally name, as the
// system would (at most 40 of them), and checks that it is a regular file
// or a new one; "" then, else why not.
std::string ResolveTarget(const std::string& path, Target& target) {
  constexpr int MaxLinks = 40;
  std::string current = path;
  for (int links = 0;; ++links) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0) {
      if (errno == ENOENT && links > 0) return "a dangling symbolic link";
      if (errno == ENOTDIR) return "not a folder";
      if (errno != ENOENT) return std::strerror(errno);
      target = {current, false, {}};
      return CheckFolder(current);
    }
    if (S_ISREG(status.st_mode)) {
      target = {current, true, status};
      return "";
    }
    if (!S_ISLNK(status.st_mode)) return std::string("not a regular file (") + KindOf(status.st_mode) + ")";
    if (links == MaxLinks) return std::strerror(ELOOP);
    std::string next;
    std::string problem = ReadLink(current, next);
    if (!problem.empty()) return problem;
    current = std::move(next);
  }
}

// The new file takes the old one's place, so it takes its owner, group and
// permissions too where it may; the set-user and set-group bits only with
// the owner and group they were set for. A new name gets what any new file
// gets.
void TakeOverMode(int fd, const Target& target) {
  if (!target.exists) {
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);  // MakeTemporary made it private
    return;
  }
  const struct stat& old = target.status;
  // Another user's file becomes this user's where the process may not give
  // it away; its group may still be kept.
  bool sameOwners = fchown(fd, old.st_uid, old.st_gid) == 0;
  if (!sameOwners && fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0)
    sameOwners = geteuid() == old.st_uid;
  fchmod(fd, old.st_mode & (sameOwners ? 07777 : 0777));
}

// Flushes and closes what a writer wrote into `file`; false with `error`
// when either fails.
bool FlushAndClose(FILE* file, bool ok, std::string& error) {
  if (ok && std::fflush(file) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  return ok;
}

// A new file of its own in `folder`, as mkostemp makes one, with its name
// in `name`; -1 with errno when none can be made. O_EXCL makes it new
// whatever the name, so the name need only be unlikely to be taken.
int MakeTemporary(int folder, std::string& name) {
  constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t state = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                   (static_cast<uint64_t>(getpid()) << 44);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = ".deskclock-";
    for (int i = 0; i < 6; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      name += Letters[(state >> 33) % (sizeof Letters - 1)];
    }
    const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Puts the temporary file in the place of `name`, both in `folder`: 0 once
// it is there, a stop signal that came by then (the file at `name` as it
// was, and `temporary` the new one's, for the caller to remove), -1 with
// errno. The last look for a signal before a rename leaves a moment in
// which one may come and the rename still happen; so the new file and the
// old are exchanged in one step (RENAME_EXCHANGE), a signal then looked for
// and, if one came, the two exchanged back. A new name is taken only if
// still free (RENAME_NOREPLACE), and given up again on a signal. Where the
// file system exchanges nothing, a plain rename, after which a signal is
// let through with the new file in place.
int MoveIntoPlace(int folder, const std::string& temporary, const std::string& name,
                  const HeldSignals& held) {
  const char* from = temporary.c_str();
  const char* to = name.c_str();
  if (renameat2(folder, from, folder, to, RENAME_EXCHANGE) == 0) {
    // `temporary` names the old file now.
    const int signal = held.Pending();
    if (signal != 0 && renameat2(folder, from, folder, to, RENAME_EXCHANGE) == 0) return signal;
    unlinkat(folder, from, 0);
    return 0;
  }
  if (errno == ENOENT && renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) {
    const int signal = held.Pending();
    if (signal != 0 && renameat2(folder, to, folder, from, RENAME_NOREPLACE) == 0) return signal;
    return 0;
  }
  return renameat(folder, from, folder, to) == 0 ? 0 : -1;
}

// The temporary file `temporary` in `folder`, open at `fd`, gets the
// contents, reaches the disk and then takes the place of `name` there,
// unless a stop signal comes first.
bool WriteByRename(const Target& target, int folder, const std::string& name, int fd,
                   const std::string& temporary, const StreamWriter& write, const HeldSignals& held,
                   std::string& error) {
  TakeOverMode(fd, target);
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    close(fd);
    unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  bool ok = write(file, error);
  if (ok && std::fflush(file) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  int signal = ok ? held.Pending() : 0;
  if (ok && signal == 0) {
    const int synced = SyncUnlessStopped(fileno(file), held);
    if (synced > 0) signal = synced;
    if (synced < 0) {
      ok = false;
      error = std::strerror(errno);
    }
  }
  ok = FlushAndClose(file, ok, error);
  if (ok && signal == 0) signal = held.Pending();
  if (ok && signal == 0) {
    const int moved = MoveIntoPlace(folder, temporary, name, held);
    if (moved > 0) signal = moved;
    if (moved < 0) {
      ok = false;
      error = std::strerror(errno);
    }
  }
  if (!ok || signal != 0) {
    unlinkat(folder, temporary.c_str(), 0);
    if (signal != 0) error = Interrupted(signal);
    return false;
  }
  SyncFolder(folder, held);
  return true;
}

// Writes all of `bytes` from the start of the file open at `fd`.
bool WriteAllFromStart(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// An existing file in a folder that takes no new file: written over where
// it is. The contents are made first and their room on the disk reserved,
// so what is left to fail is the disk itself.
bool WriteInPlace(const Target& target, const StreamWriter& write, const HeldSignals& held,
                  std::string& error) {
  std::string bytes;
  if (!WriteToMemory(write, bytes, error)) return false;
  const int signal = held.Pending();
  if (signal != 0) {
    error = Interrupted(signal);
    return false;
  }
  const int fd = open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat now {};
  bool ok = fstat(fd, &now) == 0;
  if (!ok || !S_ISREG(now.st_mode) || now.st_dev != target.status.st_dev ||
      now.st_ino != target.status.st_ino) {
    error = ok ? "not a regular file" : std::strerror(errno);
    close(fd);
    return false;
  }
  const off_t length = static_cast<off_t>(bytes.size());
  if (fallocate(fd, 0, 0, length) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
    error = std::strerror(errno);
    close(fd);
    return false;
  }
  // Once the first byte is written there is no old file to go back to: the
  // bytes are all written, and only the wait for the disk gives way to a
  // signal.
  ok = WriteAllFromStart(fd, bytes) && ftruncate(fd, length) == 0;
  if (ok) {
    const int synced = SyncUnlessStopped(fd, held);
    if (synced > 0) {
      ok = false;
      error = Interrupted(synced) + " with the new contents written but not yet on the disk";
    } else if (synced < 0) {
      ok = false;
    }
  }
  if (!ok && error.empty()) error = std::strerror(errno);
  if (close(fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  return ok;
}

// Only a folder whose permissions forbid a new file has an existing file
// in it written in place. Any other refusal (a file system that takes no
// new files, such as /proc, or a full one) is reported: a file there may be
// anything but a picture's place.
bool MayWriteInPlace(int reason, const std::string& folder) {
  return reason == EACCES && access(folder.c_str(), W_OK) != 0 && errno == EACCES;
}

}  // namespace

bool WriteToMemory(const StreamWriter& write, std::string& bytes, std::string& error) {
  char* data = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&data, &size);
  if (memory == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = write(memory, error);
  ok = FlushAndClose(memory, ok, error);
  if (ok) bytes.assign(data, size);
  std::free(data);
  return ok;
}

bool ReplaceFile(const std::string& path, const StreamWriter& write, std::string& error) {
  Target target;
  error = ResolveTarget(path, target);
  if (!error.empty()) return false;
  // The temporary file is made, renamed and removed through the folder
  // opened once: were a link on the way to it turned elsewhere meanwhile,
  // the paths would name another folder, the rename would miss and the
  // temporary file would stay behind. Named from the folder, it also has a
  // short name of its own, so that the longest name and the longest path
  // the system takes still work for the target.
  const std::string folderPath = FolderOf(target.path);
  const std::string name = target.path.substr(target.path.rfind('/') + 1);  // npos + 1 is 0
  const int folder = open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool written = false;
  {
    const HeldSignals held;
    std::string temporary;
    const int fd = MakeTemporary(folder, temporary);
    const int reason = errno;
    if (fd >= 0) {
      written = WriteByRename(target, folder, name, fd, temporary, write, held, error);
    } else if (target.exists && MayWriteInPlace(reason, folderPath)) {
      written = WriteInPlace(target, write, held, error);
    } else {
      error = std::string("its folder takes no new file: ") + std::strerror(reason);
    }
    // A signal held till here acts as `held` lets go, with nothing left behind.
  }
  close(folder);
  return written;
}
