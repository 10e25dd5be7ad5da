#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/formats/png_snapshot.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary folder, gone afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "deskclock-png-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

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

TEST(PngSnapshotTest, FailuresSayWhyAndTouchNothing) {
  TempFolder folder;
  Put(folder / "keep.png", "an older picture");
  fs::create_directory(folder / "sub");
  IndexedImage torn = Fixture();
  torn.pixels.pop_back();
  struct Case {
    std::string path;
    IndexedImage image;
    const char* reason;
  };
  const Case cases[] = {
      {folder / "missing/shot.png", Fixture(), "No such file or directory"},
      {folder / "keep.png/shot.png", Fixture(), "Not a directory"},
      {folder / "sub", Fixture(), "Is a directory"},
      {folder / "sub/", Fixture(), "Is a directory"},
      {folder / "keep.png", torn, "no picture"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WritePngSnapshot(c.path, c.image, error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    EXPECT_EQ(Contents(folder / "keep.png"), "an older picture") << c.path;
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"keep.png", "sub"})) << c.path;
    EXPECT_TRUE(fs::is_empty(folder / "sub")) << c.path;
  }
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
