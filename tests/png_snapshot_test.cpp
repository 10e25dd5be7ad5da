#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/formats/png_snapshot.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Every colour number, and a width of 5 so that the last byte of a row holds
// half a pair of pixels.
IndexedImage Fixture() {
  IndexedImage image;
  image.width = 5;
  image.height = 4;
  for (int i = 0; i < 20; ++i) image.pixels.push_back(static_cast<uint8_t>((i * 7) % 16));
  for (int i = 0; i < 16; ++i) {
    image.palette[i] = {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i),
                        static_cast<uint8_t>(i * 3)};
  }
  return image;
}

// A picture that does not compress much, to outgrow a small file limit.
IndexedImage Noise(int width, int height) {
  IndexedImage image = Fixture();
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  uint32_t state = 12345;
  for (uint8_t& p : image.pixels) {
    state = state * 1103515245 + 12345;
    p = static_cast<uint8_t>((state >> 16) & 15);
  }
  return image;
}

TEST(PngSnapshotTest, WritesAFourBitPaletteFileThatReadsBackExactly) {
  TempFolder folder;
  const IndexedImage image = Fixture();
  std::string error;
  ASSERT_TRUE(WritePngSnapshot(folder / "shot.png", image, error)) << error;

  const std::string bytes = Contents(folder / "shot.png");
  ASSERT_GT(bytes.size(), 33u + 60u);
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(bytes[24], 4) << "bit depth";
  EXPECT_EQ(bytes[25], 3) << "colour type: palette";
  EXPECT_EQ(bytes.substr(33, 8), std::string("\0\0\0\x30PLTE", 8)) << "16 entries of 3 bytes";

  IndexedImage back;
  ASSERT_TRUE(ReadPngSnapshot(folder / "shot.png", back, error)) << error;
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 4);
  EXPECT_EQ(back.pixels, image.pixels);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(back.palette[i].red, image.palette[i].red) << i;
    EXPECT_EQ(back.palette[i].green, image.palette[i].green) << i;
    EXPECT_EQ(back.palette[i].blue, image.palette[i].blue) << i;
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"shot.png"});
}

TEST(PngSnapshotTest, ReplacesAnOlderFileAndLeavesNothingElseBehind) {
  TempFolder folder;
  Put(folder / "shot.png", "an older picture");
  std::string error;
  ASSERT_TRUE(WritePngSnapshot(folder / "shot.png", Fixture(), error)) << error;
  EXPECT_EQ(Contents(folder / "shot.png").substr(1, 3), "PNG");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"shot.png"});
  // An ordinary file, not mkstemp's private one.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(folder / "shot.png").permissions(), static_cast<fs::perms>(0666 & ~mask));
}

// What stands at a path, to tell that it was left alone.
struct Node {
  bool exists;
  mode_t mode;
  ino_t inode;
  dev_t device;
  std::string link;
  bool operator==(const Node&) const = default;
};
Node NodeAt(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return {false, 0, 0, 0, ""};
  std::error_code ignored;
  const std::string link = S_ISLNK(status.st_mode) ? fs::read_symlink(path, ignored).string() : "";
  return {true, status.st_mode, status.st_ino, status.st_rdev, link};
}

// A socket bound at `path`, as a server leaves one.
void BindSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  close(fd);
}

TEST(PngSnapshotTest, FailuresSayWhyAndTouchNothing) {
  TempFolder folder;
  Put(folder / "keep.png", "an older picture");
  fs::create_directory(folder / "sub");
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);  // no reader: opening it would block
  BindSocket(folder / "socket");
  fs::create_symlink("nowhere/shot.png", folder / "dangling");
  fs::create_symlink("loop", folder / "loop");
  fs::create_symlink("fifo", folder / "to-fifo");
  fs::create_symlink(folder / "sub", folder / "to-sub");
  IndexedImage torn = Fixture();
  torn.pixels.pop_back();
  struct Case {
    std::string path;
    IndexedImage image;
    const char* reason;
  };
  std::vector<Case> cases = {
      {folder / "missing/shot.png", Fixture(), "no such folder"},
      {folder / "nothere.png/", Fixture(), "no such folder"},
      {folder / "keep.png/shot.png", Fixture(), "not a folder"},
      {folder / "keep.png/", Fixture(), "not a folder"},
      {folder / "sub", Fixture(), "not a regular file (a folder)"},
      {folder / "sub/", Fixture(), "not a regular file (a folder)"},
      {folder / "fifo", Fixture(), "not a regular file (a FIFO)"},
      {folder / "socket", Fixture(), "not a regular file (a socket)"},
      {folder / "dangling", Fixture(), "a dangling symbolic link"},
      {folder / "loop", Fixture(), "Too many levels of symbolic links"},
      {folder / "to-fifo", Fixture(), "not a regular file (a FIFO)"},
      {folder / "to-sub", Fixture(), "not a regular file (a folder)"},
      {folder / "keep.png", torn, "no picture"},
  };
  // Device nodes take root to make; what the system's own /dev holds is
  // never touched.
  if (geteuid() == 0) {
    ASSERT_EQ(mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(mknod((folder / "disk").c_str(), S_IFBLK | 0660, makedev(7, 0)), 0);
    cases.push_back({folder / "null", Fixture(), "not a regular file (a character device)"});
    cases.push_back({folder / "disk", Fixture(), "not a regular file (a block device)"});
  }
  const std::vector<std::string> entries = folder.Entries();
  std::vector<Node> before;
  before.reserve(entries.size());
  for (const std::string& name : entries) before.push_back(NodeAt(folder / name));
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WritePngSnapshot(c.path, c.image, error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    EXPECT_EQ(Contents(folder / "keep.png"), "an older picture") << c.path;
    EXPECT_EQ(folder.Entries(), entries) << c.path;
    for (size_t i = 0; i < entries.size(); ++i)
      EXPECT_TRUE(NodeAt(folder / entries[i]) == before[i]) << entries[i];
    EXPECT_TRUE(fs::is_empty(folder / "sub")) << c.path;
  }
}

TEST(PngSnapshotTest, ALinkIsWrittenThroughAndTheFileKeepsItsPermissions) {
  struct Case {
    const char* link;    // the path written
    const char* points;  // what the link says
    const char* target;  // the file that gets the picture
    mode_t mode;         // the target's permissions, kept
  };
  const Case cases[] = {
      {"beside", "shot.png", "shot.png", 0600},
      {"sub/up", "../shot.png", "shot.png", 0640},
      {"chain", "beside", "shot.png", 0755},  // two links
      {"down", "sub/deep.png", "sub/deep.png", 0444},
      {"shot.png", nullptr, "shot.png", 0604},  // no link at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    TempFolder folder;
    fs::create_directory(folder / "sub");
    Put(folder / "shot.png", "an older picture");
    Put(folder / "sub/deep.png", "an older picture");
    fs::create_symlink("shot.png", folder / "beside");
    if (c.points != nullptr && std::string(c.link) != "beside") fs::create_symlink(c.points, folder / c.link);
    ASSERT_EQ(chmod((folder / c.target).c_str(), c.mode), 0);
    const std::vector<std::string> top = folder.Entries();

    std::string error;
    ASSERT_TRUE(WritePngSnapshot(folder / c.link, Fixture(), error)) << error;
    IndexedImage back;
    ASSERT_TRUE(ReadPngSnapshot(folder / c.target, back, error)) << error;
    EXPECT_EQ(back.pixels, Fixture().pixels);
    if (c.points != nullptr) {
      EXPECT_EQ(fs::read_symlink(folder / c.link).string(), c.points);
    }
    struct stat status {};
    ASSERT_EQ(stat((folder / c.target).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
    EXPECT_EQ(folder.Entries(), top) << "a temporary file was left";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "sub"), fs::directory_iterator{}),
              std::string(c.link) == "sub/up" ? 2 : 1);
  }
}

TEST(PngSnapshotTest, AnExistingFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may make a file that another user owns";
  TempFolder folder;
  Put(folder / "shot.png", "an older picture");
  ASSERT_EQ(chown((folder / "shot.png").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((folder / "shot.png").c_str(), 0620), 0);
  std::string error;
  ASSERT_TRUE(WritePngSnapshot(folder / "shot.png", Fixture(), error)) << error;
  struct stat status {};
  ASSERT_EQ(stat((folder / "shot.png").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0620u);
}

TEST(PngSnapshotTest, TheLongestNameTheFolderTakesWorks) {
  TempFolder folder;
  const long longest = pathconf(folder.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(longest, 16);
  const std::string name(static_cast<size_t>(longest), 'n');
  std::string error;
  ASSERT_TRUE(WritePngSnapshot(folder / name, Fixture(), error)) << error;
  ASSERT_TRUE(WritePngSnapshot(folder / name, Fixture(), error)) << error;  // over the old one
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{name});
  EXPECT_FALSE(WritePngSnapshot(folder / (name + "n"), Fixture(), error));
  EXPECT_EQ(error, "File name too long");
}

TEST(PngSnapshotTest, ASignalDuringTheWriteLeavesNoTemporaryFile) {
  // A picture large enough that writing it takes a while: the signal is
  // sent once the temporary file is seen, so it lands during the write.
  const IndexedImage big = Noise(2400, 1600);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempFolder folder;
    Put(folder / "shot.png", "an older picture");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(signal, SIG_DFL);
      std::string error;
      WritePngSnapshot(folder / "shot.png", big, error);
      for (;;) pause();  // the signal ends it, now or when it was held
    }
    bool seen = false;
    for (int i = 0; i < 20000 && !seen; ++i) {
      for (const std::string& name : folder.Entries()) seen = seen || name != "shot.png";
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(seen) << "no temporary file was ever seen";
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"shot.png"});
    // Whole: the old file, or the new picture complete.
    IndexedImage back;
    std::string error;
    if (Contents(folder / "shot.png") != "an older picture") {
      EXPECT_TRUE(ReadPngSnapshot(folder / "shot.png", back, error)) << error;
    }
  }
}

TEST(PngSnapshotTest, ALinkToTheFolderTurnedDuringTheWriteLeavesNoTemporaryFile) {
  // "current" names folder a when the write starts and b before it ends, as
  // a link that a release or a rotation turns: the picture still goes where
  // the path led at the start, and no temporary file stays in a.
  TempFolder folder;
  fs::create_directory(folder / "a");
  fs::create_directory(folder / "b");
  Put(folder / "a/shot.png", "an older picture");
  Put(folder / "b/shot.png", "an older picture");
  fs::create_symlink("a", folder / "current");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    _exit(WritePngSnapshot(folder / "current/shot.png", Noise(2400, 1600), error) ? 0 : 1);
  }
  bool seen = false;
  for (int i = 0; i < 20000 && !seen; ++i) {
    for (const auto& entry : fs::directory_iterator(folder / "a"))
      seen = seen || entry.path().filename() != "shot.png";
    if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(seen) << "no temporary file was ever seen";
  fs::create_symlink("b", folder / "turned");
  fs::rename(folder / "turned", folder / "current");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "a"), fs::directory_iterator{}), 1)
      << "a temporary file was left";
  IndexedImage back;
  std::string error;
  EXPECT_TRUE(ReadPngSnapshot(folder / "a/shot.png", back, error)) << error;
  EXPECT_EQ(Contents(folder / "b/shot.png"), "an older picture");
}

TEST(PngSnapshotTest, APathAsLongAsTheSystemTakesWorks) {
  // The temporary file's name is longer than a one-letter target's: made
  // beside it by a path, it would be past the longest path there is.
  TempFolder folder;
  const long longest = pathconf(folder.path().c_str(), _PC_PATH_MAX);  // with its closing NUL
  ASSERT_GT(longest, static_cast<long>(folder.path().size()) + 64);
  const size_t want = static_cast<size_t>(longest) - 1 - 2;  // the folder's length, for "/s" after it
  std::string deep = folder.path();
  while (deep.size() < want) {
    const size_t left = want - deep.size();
    deep += "/" + std::string(left > 201 ? 100 : left - 1, 'd');
  }
  fs::create_directories(deep);
  const std::string path = deep + "/s";
  ASSERT_EQ(path.size(), static_cast<size_t>(longest) - 1);
  std::string error;
  ASSERT_TRUE(WritePngSnapshot(path, Fixture(), error)) << error;
  ASSERT_TRUE(WritePngSnapshot(path, Fixture(), error)) << error;  // over the old one
  EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator{}), 1);
}

TEST(PngSnapshotTest, AWriteThatRunsOutOfRoomKeepsTheOldFile) {
  // The limit on file size makes the disk "full" after 2 KB: writes beyond
  // it fail as they would on a full disk.
  TempFolder folder;
  Put(folder / "shot.png", "an older picture");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 2048;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool written = WritePngSnapshot(folder / "shot.png", Noise(320, 200), error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedSignal);

  EXPECT_FALSE(written);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(Contents(folder / "shot.png"), "an older picture");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"shot.png"});
}

TEST(PngSnapshotTest, AFolderWithoutWritePermissionIsRefused) {
  // Forked where it stands, the child shares the folder below; a re-run child
  // would make a folder of its own and, dropping root, could not remove it.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempFolder folder;
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  // Root writes anywhere: the child gives up root first, and then the folder
  // is someone else's. Anyone else loses the write permission.
  EXPECT_EXIT(
      {
        if (geteuid() == 0) {
          if (setgid(65534) != 0 || setuid(65534) != 0) std::exit(3);
        } else {
          chmod(folder.path().c_str(), 0555);
        }
        std::string error;
        const bool written = WritePngSnapshot(folder / "shot.png", Fixture(), error);
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(written ? 1 : 0);
      },
      testing::ExitedWithCode(0), "Permission denied");
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(PngSnapshotTest, PastTheFileSizeLimitTheWriteFailsAndTheProcessLivesOn) {
  // SIGXFSZ ends a process by default when a write outgrows the limit; the
  // snapshot reports the failure instead and removes its temporary file.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempFolder folder;
  Put(folder / "shot.png", "an older picture");
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 2048;
        setrlimit(RLIMIT_FSIZE, &small);
        std::string error;
        const bool written = WritePngSnapshot(folder / "shot.png", Noise(320, 200), error);
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(written ? 1 : 0);
      },
      testing::ExitedWithCode(0), "File too large");
  EXPECT_EQ(Contents(folder / "shot.png"), "an older picture");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"shot.png"});
}

TEST(PngSnapshotTest, AFileInAFolderWithoutWritePermissionIsWrittenInPlace) {
  // The folder takes no temporary file, but the file itself may be written:
  // it is, where it stands, and keeps its permissions.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempFolder folder;
  Put(folder / "shot.png", "an older picture, longer than the new one will be" + std::string(20000, '.'));
  fs::permissions(folder / "shot.png", static_cast<fs::perms>(0666));
  fs::permissions(folder.path(), static_cast<fs::perms>(0755));
  EXPECT_EXIT(
      {
        if (geteuid() == 0) {
          if (setgid(65534) != 0 || setuid(65534) != 0) std::exit(3);
        } else {
          chmod(folder.path().c_str(), 0555);
        }
        std::string error;
        const bool written = WritePngSnapshot(folder / "shot.png", Fixture(), error);
        std::fprintf(stderr, "[%s]\n", error.c_str());
        std::exit(written ? 0 : 1);
      },
      testing::ExitedWithCode(0), "\\[\\]");
  chmod(folder.path().c_str(), 0755);
  IndexedImage back;
  std::string error;
  ASSERT_TRUE(ReadPngSnapshot(folder / "shot.png", back, error)) << error;
  EXPECT_EQ(back.pixels, Fixture().pixels);
  EXPECT_LT(fs::file_size(folder / "shot.png"), 1000u) << "the old file's tail was left";
  EXPECT_EQ(fs::status(folder / "shot.png").permissions(), static_cast<fs::perms>(0666));
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"shot.png"});
}

TEST(PngSnapshotTest, ReadingRefusesWhatIsNotAPalettePicture) {
  TempFolder folder;
  Put(folder / "text.png", "not a picture at all");
  IndexedImage image;
  std::string error;
  EXPECT_FALSE(ReadPngSnapshot(folder / "text.png", image, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ReadPngSnapshot(folder / "none.png", image, error));
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
