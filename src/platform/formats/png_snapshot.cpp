#include "platform/formats/png_snapshot.h"

#include <fcntl.h>     // open, fallocate
#include <limits.h>    // PATH_MAX
#include <png.h>       // libpng
#include <signal.h>    // holding signals back while a temporary file exists
#include <sys/stat.h>  // lstat, fchmod, umask
#include <unistd.h>    // fsync, close, unlinkat, readlink, fchown

#include <cerrno>   // errno
#include <csetjmp>  // libpng reports errors by longjmp
#include <cstdio>   // FILE, renameat, open_memstream
#include <cstdlib>  // free
#include <cstring>  // strerror
#include <ctime>    // clock_gettime, for the temporary file's name
#include <utility>  // move

namespace {

constexpr int PaletteSize = 16;

// libpng's failures come back here by longjmp, with the text it gave.
struct PngFailure {
  char text[128];
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->text, sizeof failure->text, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

bool ImageIsWhole(const IndexedImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

// Encodes the picture into an open file. Only plain values live in this
// frame, so the longjmp of a libpng error skips no destructor. `row` holds
// one row of pixels.
bool EncodePng(FILE* file, const IndexedImage& image, uint8_t* row, PngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.text, sizeof failure.text, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[PaletteSize];
  for (int i = 0; i < PaletteSize; ++i) {
    palette[i] = {image.palette[i].red, image.palette[i].green, image.palette[i].blue};
  }
  png_set_PLTE(png, info, palette, PaletteSize);
  png_write_info(png, info);
  png_set_packing(png);  // one byte per pixel in, two pixels per byte out
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* source = image.pixels.data() + static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) row[x] = source[x] & 0x0F;
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool DecodePng(FILE* file, IndexedImage& image, PngFailure& failure) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.text, sizeof failure.text, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  png_colorp palette = nullptr;
  int entries = 0;
  if (colourType != PNG_COLOR_TYPE_PALETTE || png_get_PLTE(png, info, &palette, &entries) == 0 ||
      entries > PaletteSize || width == 0 || height == 0 || width > 16384 || height > 16384) {
    std::snprintf(failure.text, sizeof failure.text, "not a palette picture of at most 16 colours");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  image.palette = {};
  for (int i = 0; i < entries; ++i) image.palette[i] = {palette[i].red, palette[i].green, palette[i].blue};
  if (png_set_interlace_handling(png) != 1) {
    std::snprintf(failure.text, sizeof failure.text, "interlaced pictures are not read");
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_packing(png);  // each pixel to a byte of its own
  png_read_update_info(png, info);
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<size_t>(width) * height);  // before any libpng call can jump here
  for (png_uint_32 y = 0; y < height; ++y)
    png_read_row(png, image.pixels.data() + static_cast<size_t>(y) * width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(int folder) {
  // So that the rename itself survives a crash; a folder that cannot be
  // opened for this costs only that.
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The signals that end a process by default and are sent to stop one, held
// back while a temporary file exists. One that comes meanwhile is acted on
// when they are let through again, once the file is renamed or removed. A
// write past the file size limit raises SIGXFSZ as well as failing: that
// failure is reported like any other, so the signal is taken back.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) sigaddset(&held, signal);
    sigset_t pending;
    sigpending(&pending);
    xfszWasPending_ = sigismember(&pending, SIGXFSZ) == 1;
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
  }
  ~HeldSignals() {
    sigset_t pending;
    sigpending(&pending);
    if (!xfszWasPending_ && sigismember(&pending, SIGXFSZ) == 1 && sigismember(&saved_, SIGXFSZ) == 0) {
      sigset_t xfsz;
      sigemptyset(&xfsz);
      sigaddset(&xfsz, SIGXFSZ);
      const timespec now{};
      sigtimedwait(&xfsz, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t saved_{};
  bool xfszWasPending_ = false;
};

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

// Encodes into `file` and closes it; false with `error` when either fails.
bool EncodeAndClose(FILE* file, const IndexedImage& image, bool sync, std::string& error) {
  std::vector<uint8_t> row(static_cast<size_t>(image.width));
  PngFailure failure{};
  errno = 0;
  bool ok = EncodePng(file, image, row.data(), failure);
  // The system's reason (a full disk, say) says more than libpng's "Write Error".
  if (!ok) error = errno != 0 ? std::strerror(errno) : failure.text;
  if (ok && (std::fflush(file) != 0 || (sync && fsync(fileno(file)) != 0))) {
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

// The temporary file `temporary` in `folder`, open at `fd`, gets the
// picture and then takes the place of `name` there. Signals are held by the
// caller.
bool WriteByRename(const Target& target, int folder, const std::string& name, int fd,
                   const std::string& temporary, const IndexedImage& image, std::string& error) {
  TakeOverMode(fd, target);
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    close(fd);
    unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  bool ok = EncodeAndClose(file, image, true, error);
  if (ok && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) {
    unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  SyncFolder(folder);
  return true;
}

// The whole picture as a PNG in memory, to be written in one go.
bool EncodeInMemory(const IndexedImage& image, std::string& bytes, std::string& error) {
  char* data = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&data, &size);
  if (memory == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool encoded = EncodeAndClose(memory, image, false, error);
  if (encoded) bytes.assign(data, size);
  std::free(data);
  return encoded;
}

// Writes all of `bytes` at the descriptor's offset (`at` < 0) or from `at`.
bool WriteAll(int fd, const std::string& bytes, off_t at) {
  for (size_t done = 0; done < bytes.size();) {
    const char* from = bytes.data() + done;
    const size_t left = bytes.size() - done;
    const ssize_t written =
        at < 0 ? write(fd, from, left) : pwrite(fd, from, left, at + static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// An existing file in a folder that takes no new file: written over where
// it is. The picture is encoded first and its room on the disk reserved, so
// what is left to fail is the disk itself. Signals are held by the caller.
bool WriteInPlace(const Target& target, const IndexedImage& image, std::string& error) {
  std::string bytes;
  if (!EncodeInMemory(image, bytes, error)) return false;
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
  ok = WriteAll(fd, bytes, 0) && ftruncate(fd, length) == 0 && fsync(fd) == 0;
  if (!ok) error = std::strerror(errno);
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

bool WritePngSnapshot(const std::string& path, const IndexedImage& image, std::string& error) {
  if (!ImageIsWhole(image)) {
    error = "there is no picture to write";
    return false;
  }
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
      written = WriteByRename(target, folder, name, fd, temporary, image, error);
    } else if (target.exists && MayWriteInPlace(reason, folderPath)) {
      written = WriteInPlace(target, image, error);
    } else {
      error = std::string("its folder takes no new file: ") + std::strerror(reason);
    }
  }
  close(folder);
  return written;
}

bool WritePngToStandardOutput(const IndexedImage& image, std::string& error) {
  if (!ImageIsWhole(image)) {
    error = "there is no picture to write";
    return false;
  }
  std::string bytes;
  if (!EncodeInMemory(image, bytes, error)) return false;
  if (WriteAll(STDOUT_FILENO, bytes, -1)) return true;
  error = std::strerror(errno);
  return false;
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool ReadPngSnapshot(const std::string& path, IndexedImage& image, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  PngFailure failure{};
  const bool ok = DecodePng(file, image, failure);
  std::fclose(file);
  if (!ok) error = failure.text;
  return ok;
}
