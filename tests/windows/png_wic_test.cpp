// Snapshots on Windows: palette PNG files through the system's imaging
// component, replaced whole as on Linux, with the same refusals.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>  // the tests' folder
#include <fstream>     // the files' bytes
#include <iterator>    // the files' bytes
#include <string>      // paths

#undef ReplaceFile  // windows.h's name for ReplaceFileW; the clock's own is meant

#include "platform/formats/png_snapshot.h"  // WritePngSnapshot, ReadPngSnapshot
#include "platform/os/atomic_file.h"        // ReplaceFile

namespace {

namespace fs = std::filesystem;

// Paths as the clock has them, in UTF-8, and as the file system does.
fs::path Native(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A folder of the test's own under %TEMP%, gone afterwards.
class Folder {
 public:
  Folder() {
    path_ = fs::temp_directory_path() / ("deskclock-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                         std::to_string(GetTickCount64()));
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    for (const auto& e : fs::recursive_directory_iterator(path_, ignored))
      SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return Utf8(path_ / Native(name)); }
  size_t Count() const { return static_cast<size_t>(std::distance(fs::directory_iterator(path_), {})); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string Bytes(const std::string& path) {
  std::ifstream in(Native(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every colour on an odd width, so that the last byte of a row is half used.
IndexedImage Picture() {
  IndexedImage image;
  image.width = 37;
  image.height = 5;
  for (int i = 0; i < image.width * image.height; ++i)
    image.pixels.push_back(static_cast<uint8_t>(i * 7 % 16));
  for (int i = 0; i < 16; ++i)
    image.palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), 63};
  return image;
}

TEST(PngWic, WritesAPalettePictureThatReadsBackTheSame) {
  const Folder folder;
  const std::string path = folder / "clock é.png";  // UTF-8 inside, UTF-16 at the API
  std::string error;
  ASSERT_TRUE(WritePngSnapshot(path, Picture(), error)) << error;
  const std::string bytes = Bytes(path);
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(bytes[24], 4) << "bit depth";
  EXPECT_EQ(bytes[25], 3) << "palette colour type";
  IndexedImage back;
  ASSERT_TRUE(ReadPngSnapshot(path, back, error)) << error;
  EXPECT_EQ(back.width, 37);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.pixels, Picture().pixels);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(back.palette[i].red, Picture().palette[i].red) << i;
    EXPECT_EQ(back.palette[i].green, Picture().palette[i].green) << i;
    EXPECT_EQ(back.palette[i].blue, Picture().palette[i].blue) << i;
  }
  EXPECT_EQ(folder.Count(), 1u) << "no temporary file left beside it";
}

TEST(PngWic, ReplacesAFileWholeAndKeepsItOnFailure) {
  const Folder folder;
  const std::string path = folder / "old.png";
  { std::ofstream(Native(path), std::ios::binary) << "old"; }
  std::string error;
  ASSERT_TRUE(WritePngSnapshot(path, Picture(), error)) << error;
  EXPECT_EQ(Bytes(path).substr(1, 3), "PNG");
  // A writer that fails half way leaves the file as it was, and nothing else.
  const std::string before = Bytes(path);
  const bool ok = ReplaceFile(
      path,
      [](FILE* f, std::string& why) {
        std::fputs("half", f);
        why = "the writer failed";
        return false;
      },
      error);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "the writer failed");
  EXPECT_EQ(Bytes(path), before);
  EXPECT_EQ(folder.Count(), 1u);
}

TEST(PngWic, RefusesWhatIsNoPlaceForAPicture) {
  const Folder folder;
  fs::create_directory(folder.path() / "a folder");
  const std::string readOnly = folder / "kept.png";
  { std::ofstream(Native(readOnly), std::ios::binary) << "kept"; }
  SetFileAttributesW(Native(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      {folder / "a folder", "not a regular file (a folder)"},
      {"NUL", "not a regular file (a device)"},
      {readOnly, "the file is read-only"},
      {folder / "missing/x.png", "no such folder"},
      {std::string("bad\xff.png"), "not a file name Windows takes"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WritePngSnapshot(c.path, Picture(), error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  EXPECT_EQ(Bytes(readOnly), "kept");
  EXPECT_EQ(folder.Count(), 2u) << "nothing left behind";
}

TEST(PngWic, RefusesPicturesThatAreNotWhole) {
  IndexedImage none;
  std::string error;
  EXPECT_FALSE(WritePngSnapshot("x.png", none, error));
  EXPECT_EQ(error, "there is no picture to write");
  IndexedImage cut = Picture();
  cut.pixels.pop_back();
  EXPECT_FALSE(WritePngToStandardOutput(cut, error));
}

TEST(PngWic, ReadingRefusesWhatIsNoPalettePicture) {
  const Folder folder;
  const std::string path = folder / "text.png";
  { std::ofstream(Native(path), std::ios::binary) << "not a picture"; }
  IndexedImage image;
  std::string error;
  EXPECT_FALSE(ReadPngSnapshot(path, image, error));
  EXPECT_FALSE(ReadPngSnapshot(folder / "missing.png", image, error));
}

}  // namespace
