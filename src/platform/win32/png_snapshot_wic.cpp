// Palette PNG files on Windows through the Windows Imaging Component (WIC),
// the system's own PNG coder: nothing to ship beside the program. The
// picture is encoded into memory (a stream on global memory) and handed to
// the writer, so that a file is still replaced whole (atomic_file.h).
#include <windows.h>  // COM, GetStdHandle, GetConsoleMode
// After windows.h, whose types they use.
#include <wincodec.h>  // IWICImagingFactory and the PNG coder

#include <cstdio>  // FILE

#undef ReplaceFile  // windows.h's name for ReplaceFileW; the clock's own is meant

#include "platform/formats/png_snapshot.h"  // the contract
#include "platform/os/atomic_file.h"        // ReplaceFile
#include "platform/os/terminal.h"           // WriteToStandardOutput
#include "platform/os/text_win32.h"         // ToUtf16, SystemMessage

namespace {

// Bounds both colour tables below; sixteen is also as many colours as a 4-bit pixel can index.
constexpr int PaletteSize = 16;

// A COM pointer released with the scope.
template <typename T>
struct Com {
  // Null until a creating call fills it, and then one reference that the destructor gives back. A
  // copy would share the pointer without AddRef and release it twice, so pass p itself to calls
  // that only borrow it.
  T* p = nullptr;
  ~Com() {
    if (p != nullptr) p->Release();
  }
  T* operator->() const { return p; }
  // Lets &factory serve as the out parameter of a COM call. It does not release a pointer already
  // held, so each Com is filled once.
  T** operator&() { return &p; }
};

// COM for this thread, as long as the coder is used: an apartment that
// was there already (a window's thread) is kept.
struct ComScope {
  // S_FALSE, for a thread already initialised in this mode, counts as success and needs its
  // CoUninitialize too. A thread in another mode gives a failure, which must not be balanced.
  HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ~ComScope() {
    if (SUCCEEDED(started)) CoUninitialize();
  }
};

// The product is taken in size_t because int would overflow: 65535 x 65535 is 4294836225. Both
// writers check this first, as EncodePng indexes pixels by width and height without checks of its
// own.
bool ImageIsWhole(const IndexedImage& image) {
  return image.width > 0 && image.height > 0 && image.width <= 65535 && image.height <= 65535 &&
         image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

std::string Failed(const char* what, HRESULT result) {
  return std::string(what) + ": " + SystemMessage(static_cast<unsigned long>(result));
}

// The PNG's bytes: 4-bit pixels, two a byte, the left one in the high half.
bool EncodePng(const IndexedImage& image, std::string& bytes, std::string& error) {
  // Declared before the COM pointers so that it is destroyed after them: each Release has to come
  // before CoUninitialize.
  const ComScope com;
  Com<IWICImagingFactory> factory;
  HRESULT r = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                               reinterpret_cast<void**>(&factory));
  if (FAILED(r)) {
    error = Failed("no imaging component", r);
    return false;
  }
  Com<IStream> stream;
  Com<IWICBitmapEncoder> encoder;
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> properties;
  Com<IWICPalette> palette;
  WICColor colours[PaletteSize];
  for (int i = 0; i < PaletteSize; ++i) {
    const Rgb8& c = image.palette[static_cast<size_t>(i)];
    // A WICColor is 0xAARRGGBB, here always opaque: red 255, green 128, blue 0 give 0xFFFF8000.
    colours[i] =
        0xFF000000u | (static_cast<WICColor>(c.red) << 16) | (static_cast<WICColor>(c.green) << 8) | c.blue;
  }
  // Rounded up to whole bytes: 5 pixels take 3 bytes, and the low half of the last one stays zero.
  const UINT stride = (static_cast<UINT>(image.width) + 1) / 2;
  std::string packed(static_cast<size_t>(stride) * static_cast<size_t>(image.height), '\0');
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The mask keeps a value above 15 from spilling into the neighbouring pixel's half.
      const uint8_t colour = image.pixels[static_cast<size_t>(y) * image.width + x] & 0x0F;
      char& pair = packed[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 2)];
      // Both halves are ORed into a byte that starts at zero: colours 3 and 10 give 0x30, then
      // 0x3A.
      pair = static_cast<char>(pair | (x % 2 == 0 ? colour << 4 : colour));
    }
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat4bppIndexed;
  // The coder requires this order: encoder initialised, frame created and initialised, then size
  // and format. The chain stops at the first failure, so r holds that call's result. TRUE makes
  // the stream free its memory with its last release.
  if (FAILED(r = CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
      FAILED(r = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
      FAILED(r = encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) ||
      FAILED(r = encoder->CreateNewFrame(&frame, &properties)) ||
      FAILED(r = frame->Initialize(properties.p)) ||
      FAILED(r = frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height))) ||
      FAILED(r = frame->SetPixelFormat(&format))) {
    error = Failed("the PNG coder refused", r);
    return false;
  }
  // SetPixelFormat may succeed and put the nearest format it supports into its argument; the
  // packed rows would not match that one.
  if (format != GUID_WICPixelFormat4bppIndexed) {
    error = "the PNG coder does not write 4-bit palette pictures";
    return false;
  }
  // An indexed frame needs its palette before its pixels, and the frame is committed before the
  // encoder. Only after both commits is the stream a complete PNG.
  if (FAILED(r = factory->CreatePalette(&palette)) ||
      FAILED(r = palette->InitializeCustom(colours, PaletteSize)) ||
      FAILED(r = frame->SetPalette(palette.p)) ||
      FAILED(r = frame->WritePixels(static_cast<UINT>(image.height), stride, static_cast<UINT>(packed.size()),
                                    reinterpret_cast<BYTE*>(packed.data()))) ||
      FAILED(r = frame->Commit()) || FAILED(r = encoder->Commit())) {
    error = Failed("the PNG coder failed", r);
    return false;
  }
  HGLOBAL memory = nullptr;
  STATSTG status{};
  // The handle still belongs to the stream, so it is not freed here. The length comes from Stat
  // because the memory block can be larger than what was written.
  if (FAILED(r = GetHGlobalFromStream(stream.p, &memory)) ||
      FAILED(r = stream->Stat(&status, STATFLAG_NONAME))) {
    error = Failed("the PNG coder failed", r);
    return false;
  }
  const void* data = GlobalLock(memory);
  if (data == nullptr) {
    error = "out of memory";
    return false;
  }
  bytes.assign(static_cast<const char*>(data), static_cast<size_t>(status.cbSize.QuadPart));
  GlobalUnlock(memory);
  return true;
}

bool DecodePng(const std::wstring& path, IndexedImage& image, std::string& error) {
  const ComScope com;
  Com<IWICImagingFactory> factory;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICPalette> palette;
  HRESULT r = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                               reinterpret_cast<void**>(&factory));
  if (FAILED(r) || FAILED(r = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                                 WICDecodeMetadataCacheOnDemand, &decoder))) {
    error = Failed("cannot read it", r);
    return false;
  }
  GUID container{};
  WICPixelFormatGUID format{};
  UINT width = 0, height = 0, entries = 0;
  // The decoder is chosen by the file's content, so another picture format can get this far and is
  // turned away by its container. A frame without a palette fails at CopyPalette.
  if (FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatPng ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetPixelFormat(&format)) ||
      FAILED(frame->GetSize(&width, &height)) || FAILED(factory->CreatePalette(&palette)) ||
      FAILED(frame->CopyPalette(palette.p)) || FAILED(palette->GetColorCount(&entries))) {
    error = "not a palette picture of at most 16 colours";
    return false;
  }
  int bits = 0;
  if (format == GUID_WICPixelFormat1bppIndexed) bits = 1;
  if (format == GUID_WICPixelFormat2bppIndexed) bits = 2;
  if (format == GUID_WICPixelFormat4bppIndexed) bits = 4;
  if (format == GUID_WICPixelFormat8bppIndexed) bits = 8;
  // The entry count is checked before GetColors fills the 16-element array. The size limit keeps
  // the stride sum small: at most 16384 x 8 + 7 bits.
  if (bits == 0 || entries > PaletteSize || width == 0 || height == 0 || width > 16384 || height > 16384) {
    error = "not a palette picture of at most 16 colours";
    return false;
  }
  WICColor colours[PaletteSize]{};
  if (FAILED(palette->GetColors(entries, colours, &entries))) {
    error = "not a palette picture of at most 16 colours";
    return false;
  }
  // Rows are padded to whole bytes: 5 pixels of 2 bits are 10 bits, so (10 + 7) / 8 gives 2 bytes.
  const UINT stride = (width * static_cast<UINT>(bits) + 7) / 8;
  std::string rows(static_cast<size_t>(stride) * height, '\0');
  if (FAILED(r = frame->CopyPixels(nullptr, stride, static_cast<UINT>(rows.size()),
                                   reinterpret_cast<BYTE*>(rows.data())))) {
    error = Failed("cannot read its pixels", r);
    return false;
  }
  // No step after this reports a failure, so the caller's image is left as it was whenever false
  // is returned.
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.palette = {};
  for (UINT i = 0; i < entries; ++i)
    image.palette[i] = {static_cast<uint8_t>(colours[i] >> 16), static_cast<uint8_t>(colours[i] >> 8),
                        static_cast<uint8_t>(colours[i])};
  image.pixels.resize(static_cast<size_t>(width) * height);
  const int perByte = 8 / bits;
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      const auto byte = static_cast<uint8_t>(rows[static_cast<size_t>(y) * stride + x / perByte]);
      // The leftmost pixel sits in the highest bits. With 2 bits a pixel, x = 1 gives a shift of
      // 4, and byte 0x1B yields 1; with 8 bits the shift is 0.
      const int shift = 8 - bits * (static_cast<int>(x % perByte) + 1);
      image.pixels[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>((byte >> shift) & ((1 << bits) - 1));
    }
  }
  return true;
}

// The writer holds the image by reference, so it must be run while the image still exists.
StreamWriter PngWriter(const IndexedImage& image) {
  return [&image](FILE* file, std::string& error) {
    std::string bytes;
    // Encoding ends before the first fwrite, so a coder failure puts nothing into the file.
    if (!EncodePng(image, bytes, error)) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) return true;
    error = "the file could not be written";
    return false;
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
  // The whole PNG is in memory before any output, so a failed encoding sends no partial picture.
  if (!EncodePng(image, bytes, error)) return false;
  return WriteToStandardOutput(bytes, error);
}

bool ReadPngSnapshot(const std::string& path, IndexedImage& image, std::string& error) {
  std::wstring wide;
  if (!ToUtf16(path, wide)) {
    error = "not a file name Windows takes";
    return false;
  }
  return DecodePng(wide, image, error);
}
