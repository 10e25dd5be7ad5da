#include "platform/formats/png_snapshot.h"

#include <png.h>  // libpng

#include <cerrno>   // errno
#include <csetjmp>  // libpng reports errors by longjmp
#include <cstdio>   // FILE
#include <cstring>  // strerror

#include "platform/os/atomic_file.h"  // ReplaceFile, WriteToMemory
#include "platform/os/terminal.h"     // WriteToStandardOutput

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

// The writer of the picture into a stream, for the file and for memory.
StreamWriter PngWriter(const IndexedImage& image) {
  return [&image](FILE* file, std::string& error) {
    std::vector<uint8_t> row(static_cast<size_t>(image.width));
    PngFailure failure{};
    errno = 0;
    const bool ok = EncodePng(file, image, row.data(), failure);
    // The system's reason (a full disk, say) says more than libpng's "Write Error".
    if (!ok) error = errno != 0 ? std::strerror(errno) : failure.text;
    return ok;
  };
}

}  // namespace

bool WritePngSnapshot(const std::string& path, const IndexedImage& image, std::string& error) {
  if (!ImageIsWhole(image)) {
    error = "there is no picture to write";
    return false;
  }
  return ReplaceFile(path, PngWriter(image), error);
}

bool WritePngToStandardOutput(const IndexedImage& image, std::string& error) {
  if (!ImageIsWhole(image)) {
    error = "there is no picture to write";
    return false;
  }
  std::string bytes;
  if (!WriteToMemory(PngWriter(image), bytes, error)) return false;
  return WriteToStandardOutput(bytes, error);
}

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
