// The graphics library under arbitrary call sequences (see graph_fuzz.h).
//
// Every input starts from the same state: the built-in driver and fonts
// registered, the screen opened afresh (mostly 640 x 480, now and then a tiny
// or a larger mode, to shake out sizes the clock itself never opens). The
// bytes are then read as calls. Values are drawn so that a random or mutated
// input often lands near the screen's edges, and just as often anywhere in
// the 16-bit range.
#include "graph_fuzz.h"

#include <zlib.h>  // crc32, for the checksum of the screens

#include <array>     // the slot table
#include <cstdio>    // the report of a failed check
#include <cstdlib>   // abort
#include <cstring>   // memcmp, memcpy
#include <iterator>  // std::size
#include <string>    // texts of arbitrary bytes
#include <vector>    // a copy of the screen, mutated images

#include "app/startup.h"                 // BuiltinImages, the executable's own images
#include "platform/formats/bgi_image.h"  // BuildImage, BuildDriverImage, ParseImage
#include "platform/graph/graph_host.h"   // the library under test

uint64_t GraphFuzzCalls = 0;
uint32_t GraphFuzzScreens = 0;
uint32_t GraphFuzzInputScreens = 0;

namespace {

// The input, read from the front; past its end every read gives 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }

  // A coordinate: anywhere in 16 bits, on an edge that matters, or near the
  // screen.
  int16_t Coord() {
    static constexpr int16_t Edges[] = {
        INT16_MIN, INT16_MIN + 1, -32767 / 2, -640,  -480,          -2,       -1,  0,   1,   7,   8,
        318,       319,           320,        478,   479,           480,      481, 638, 639, 640, 641,
        799,       800,           16383,      16384, INT16_MAX - 1, INT16_MAX};
    const uint8_t tag = Byte();
    switch (tag & 7) {
      case 0:
      case 1: return static_cast<int16_t>(Word());
      case 2: return Edges[Byte() % std::size(Edges)];
      default: return static_cast<int16_t>(Word() % 800 - 80);
    }
  }
  uint16_t Radius() {
    static constexpr uint16_t Edges[] = {0,   1,   2,     13,    14,    15,    255,  256,
                                         639, 640, 16383, 32767, 32768, 65534, 65535};
    const uint8_t tag = Byte();
    switch (tag & 7) {
      case 0: return Word();
      case 1: return Edges[Byte() % std::size(Edges)];
      default: return static_cast<uint16_t>(Word() % 400);
    }
  }
  // A colour: mostly 0-15, sometimes any 16-bit value.
  int16_t Colour() {
    const uint8_t tag = Byte();
    return (tag & 7) == 0 ? static_cast<int16_t>(Word()) : static_cast<int16_t>(tag >> 4);
  }
  // A small enumeration value (style, mode, font...) or, now and then, any.
  int16_t Small(int range) {
    const uint8_t tag = Byte();
    return (tag & 15) == 0 ? static_cast<int16_t>(Word()) : static_cast<int16_t>((tag >> 4) % range);
  }
  std::string Text() {
    size_t length = Byte();
    if (length == 255) length += size_t{Byte()} * 4;  // now and then longer than a text of the clock
    std::string text;
    while (text.size() < length && !Done()) text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

const char* currentCall = "(start)";
const uint8_t* currentInput = nullptr;
size_t currentSize = 0;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "graph_fuzz: %s, after %s (call %llu)\n", what, currentCall,
               static_cast<unsigned long long>(GraphFuzzCalls));
  std::fprintf(stderr, "graph_fuzz: input of %zu bytes:", currentSize);
  for (size_t i = 0; i < currentSize; ++i)
    std::fprintf(stderr, "%s%02x", i % 32 ? "" : "\n  ", currentInput[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

// What the screen held when the damage was last taken, and the colours
// 0-15 showed then.
std::vector<uint8_t> shownScreen;
Rgb6 shownColours[16];

void RememberColours() {
  for (int c = 0; c < 16; ++c) shownColours[c] = ShownColour(c);
}

// Every pixel that differs from what the display was last given must lie in
// the damage it is now given, or the window would keep showing stale pixels;
// and the damage must lie on the screen, or the display would read outside
// it. A colour that shows differently must come with paletteChanged, or
// the window would keep the old colour everywhere the damage does not reach.
void CheckDamage() {
  const int width = ScreenWidth(), height = ScreenHeight();
  const uint8_t* pixels = ScreenPixels();
  const size_t cells = static_cast<size_t>(width) * height;
  const Damage d = TakeDamage();
  if (shownScreen.size() != cells) Fail("screen size changed under the damage check");
  if (!d.paletteChanged)
    for (int c = 0; c < 16; ++c)
      if (ShownColour(c) != shownColours[c]) Fail("a colour changed with no palette change reported");
  RememberColours();
  if (d.width < 0 || d.height < 0) Fail("negative damage");
  const bool empty = d.width == 0 || d.height == 0;
  if (!empty && (d.x < 0 || d.y < 0 || d.x + d.width > width || d.y + d.height > height))
    Fail("damage reaches off the screen");
  for (int y = 0; y < height; ++y) {
    const uint8_t* now = pixels + static_cast<size_t>(y) * width;
    const uint8_t* before = shownScreen.data() + static_cast<size_t>(y) * width;
    if (empty || y < d.y || y >= d.y + d.height) {
      if (std::memcmp(now, before, width) != 0) Fail("a changed pixel lies outside the damage");
      continue;
    }
    if (std::memcmp(now, before, d.x) != 0 ||
        std::memcmp(now + d.x + d.width, before + d.x + d.width, width - d.x - d.width) != 0)
      Fail("a changed pixel lies outside the damage");
  }
  for (size_t i = 0; i < cells; ++i)
    if (pixels[i] > 15) Fail("a pixel holds no colour number 0-15");
  shownScreen.assign(pixels, pixels + cells);
  if (empty) return;
  for (int y = d.y; y < d.y + d.height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * width + d.x;
    GraphFuzzScreens = static_cast<uint32_t>(crc32(GraphFuzzScreens, row, static_cast<uInt>(d.width)));
    GraphFuzzInputScreens =
        static_cast<uint32_t>(crc32(GraphFuzzInputScreens, row, static_cast<uInt>(d.width)));
  }
}

// The parts of the state a damage rectangle does not show.
void ChecksumState() {
  uint8_t state[4 + 256 * 3 + 16];
  size_t n = 0;
  for (const int v : {ScreenWidth(), ScreenHeight()}) {
    state[n++] = static_cast<uint8_t>(v);
    state[n++] = static_cast<uint8_t>(v >> 8);
  }
  for (int r = 0; r < 256; ++r) {
    const Rgb6 c = ColourRegister(r);
    state[n++] = c.red;
    state[n++] = c.green;
    state[n++] = c.blue;
  }
  for (int c = 0; c < 16; ++c) state[n++] = static_cast<uint8_t>(RegisterOfColour(c));
  GraphFuzzScreens = static_cast<uint32_t>(crc32(GraphFuzzScreens, state, static_cast<uInt>(n)));
  GraphFuzzInputScreens = static_cast<uint32_t>(crc32(GraphFuzzInputScreens, state, static_cast<uInt>(n)));
}

// Mutated images handed to the library, kept until the built-ins replace
// them at the start of the next input (a registered image is read in place).
std::vector<std::vector<uint8_t>> images;

// An image of the built-ins with a few bytes changed and perhaps cut short.
// A font's checksum is made right again, so that its payload reaches the
// font parser; the driver's is left wrong (a valid one could open a screen of
// 4096 x 4096 and make the rest of the input slow).
void RegisterMutated(Reader& in) {
  const int which = in.Byte() % 3;
  const ImageBytes base = which == 0   ? BuiltinImages.driver
                          : which == 1 ? BuiltinImages.triplex
                                       : BuiltinImages.small;
  std::vector<uint8_t> image(base.data, base.data + base.size);
  const int changes = in.Byte() % 8;
  for (int i = 0; i < changes && !image.empty(); ++i) image[in.Word() % image.size()] = in.Byte();
  if (in.Byte() % 4 == 0) image.resize(in.Word() % (image.size() + 1));
  if (which != 0 && image.size() > ImageHeaderSize) {
    const std::vector<uint8_t> payload(image.begin() + ImageHeaderSize, image.end());
    image = BuildImage(which == 1 ? "TRIP" : "LITT", ImageKindFont, payload);
  }
  images.push_back(std::move(image));
  const std::vector<uint8_t>& kept = images.back();
  if (which == 0)
    RegisterBGIdriver(kept.data(), kept.size());
  else
    RegisterBGIfont(kept.data(), kept.size());
}

struct Mode {
  uint16_t width, height;
  uint16_t xAspect = 10000, yAspect = 10000;
};
// Two of them with pixels that are not square, so that Circle's vertical
// radius is worked out from the aspect ratio and not merely copied.
constexpr Mode OddModes[] = {{1, 1}, {2, 3}, {9, 17, 10000, 3000}, {800, 600, 7500, 10000}};

std::vector<uint8_t> driverImage;

void OpenScreen(const Mode& mode) {
  driverImage = BuildDriverImage({mode.width, mode.height, mode.xAspect, mode.yAspect, 16});
  if (RegisterBGIdriver(driverImage.data(), driverImage.size()) < 0) Fail("the driver was refused");
  if (RegisterBGIfont(BuiltinImages.triplex.data, BuiltinImages.triplex.size) < 0 ||
      RegisterBGIfont(BuiltinImages.small.data, BuiltinImages.small.size) < 0)
    Fail("a built-in font was refused");
  int16_t driver = VGA, graphMode = VGAHi;
  InitGraph(driver, graphMode, "");
  if (GraphResult() != grOk) Fail("the screen did not open");
}

// The calls, in the order and with the weights of graph_fuzz_ops.def.
enum class Op : uint8_t {
#define OP(name, weight) name,
#include "graph_fuzz_ops.def"
#undef OP
};

constexpr size_t Slots = 64;

// Which call each slot holds.
constexpr std::array<Op, Slots> SlotTable() {
  std::array<Op, Slots> table{};
  size_t next = 0;
  auto take = [&](Op op, size_t weight) {
    for (size_t i = 0; i < weight && next < Slots; ++i) table[next++] = op;
  };
#define OP(name, weight) take(Op::name, weight);
#include "graph_fuzz_ops.def"
#undef OP
  return table;
}
constexpr std::array<Op, Slots> SlotOp = SlotTable();

constexpr size_t TotalWeight() {
  size_t total = 0;
#define OP(name, weight) total += (weight);
#include "graph_fuzz_ops.def"
#undef OP
  return total;
}
static_assert(TotalWeight() == Slots, "graph_fuzz_ops.def: the weights must fill the 64 slots exactly");

void Call(Reader& in) {
  switch (SlotOp[in.Byte() % Slots]) {
    case Op::SetColor:
      currentCall = "SetColor";
      SetColor(in.Colour());
      break;
    case Op::SetBkColor:
      currentCall = "SetBkColor";
      SetBkColor(in.Colour());
      break;
    case Op::SetFillStyle: {
      currentCall = "SetFillStyle";
      const int16_t pattern = in.Small(4);
      SetFillStyle(pattern, in.Colour());
      break;
    }
    case Op::SetFillPattern: {
      currentCall = "SetFillPattern";
      uint8_t pattern[8];
      for (uint8_t& row : pattern) row = in.Byte();
      SetFillPattern(pattern, in.Colour());
      break;
    }
    case Op::SetLineStyle: {
      currentCall = "SetLineStyle";
      const int16_t style = in.Small(6);
      const uint16_t pattern = in.Word();
      SetLineStyle(style, pattern, in.Byte() % 2 ? ThickWidth : in.Small(5));
      break;
    }
    case Op::SetWriteMode:
      currentCall = "SetWriteMode";
      SetWriteMode(in.Small(3));
      break;
    case Op::SetTextStyle: {
      currentCall = "SetTextStyle";
      const int16_t font = in.Small(4), direction = in.Small(3);
      SetTextStyle(font, direction, in.Small(12));
      break;
    }
    case Op::SetViewPort: {
      currentCall = "SetViewPort";
      const int16_t x1 = in.Coord(), y1 = in.Coord(), x2 = in.Coord(), y2 = in.Coord();
      SetViewPort(x1, y1, x2, y2, in.Byte() & 1);
      break;
    }
    case Op::ClearViewPort:
      currentCall = "ClearViewPort";
      ClearViewPort();
      break;
    case Op::SetRGBPalette: {
      currentCall = "SetRGBPalette";
      const int16_t reg = in.Small(256);
      const int16_t r = in.Small(64), g = in.Small(64);
      SetRGBPalette(reg, r, g, in.Small(64));
      break;
    }
    case Op::Line: {
      currentCall = "Line";
      const int16_t x1 = in.Coord(), y1 = in.Coord(), x2 = in.Coord();
      Line(x1, y1, x2, in.Coord());
      break;
    }
    case Op::Bar: {
      currentCall = "Bar";
      const int16_t x1 = in.Coord(), y1 = in.Coord(), x2 = in.Coord();
      Bar(x1, y1, x2, in.Coord());
      break;
    }
    case Op::Circle: {
      currentCall = "Circle";
      const int16_t x = in.Coord(), y = in.Coord();
      Circle(x, y, in.Radius());
      break;
    }
    case Op::FillEllipse: {
      currentCall = "FillEllipse";
      const int16_t x = in.Coord(), y = in.Coord();
      const uint16_t rx = in.Radius();
      FillEllipse(x, y, rx, in.Radius());
      break;
    }
    case Op::FloodFill: {
      currentCall = "FloodFill";
      const int16_t x = in.Coord(), y = in.Coord();
      FloodFill(x, y, in.Colour());
      break;
    }
    case Op::GetPixel: {
      currentCall = "GetPixel";
      const int16_t x = in.Coord();
      const uint16_t c = GetPixel(x, in.Coord());
      if (c > 15) Fail("GetPixel gave no colour number 0-15");
      break;
    }
    case Op::PutPixel: {
      currentCall = "PutPixel";
      const int16_t x = in.Coord(), y = in.Coord();
      PutPixel(x, y, static_cast<uint16_t>(in.Colour()));
      break;
    }
    case Op::OutTextXY: {
      currentCall = "OutTextXY";
      const int16_t x = in.Coord(), y = in.Coord();
      OutTextXY(x, y, in.Text());
      break;
    }
    case Op::TextSize: {
      currentCall = "TextWidth/TextHeight";
      const std::string text = in.Text();
      volatile uint16_t sink = TextWidth(text);
      sink = TextHeight(text);
      (void)sink;
      break;
    }
    case Op::Queries: {
      currentCall = "queries";
      volatile int sink = GraphResult() + GetColor() + GetMaxX() + GetMaxY();
      uint16_t xasp = 0, yasp = 0;
      GetAspectRatio(xasp, yasp);
      sink = ShownColour(in.Byte() % 16).red + ColourRegister(in.Byte()).green +
             RegisterOfColour(in.Byte() % 16);
      (void)sink;
      break;
    }
    case Op::TakeDamage:
      currentCall = "TakeDamage";
      CheckDamage();
      break;
    case Op::RegisterDamaged:
      currentCall = "RegisterBGIdriver/RegisterBGIfont (damaged image)";
      RegisterMutated(in);
      break;
    case Op::Reopen:
      if (in.Byte() % 8 == 0) {
        currentCall = "CloseGraph";
        CloseGraph();
      } else {
        // Reopening with the driver of the start (a damaged image may have
        // replaced it): same size, state reset.
        currentCall = "InitGraph";
        RegisterBGIdriver(driverImage.data(), driverImage.size());
        int16_t driver = in.Byte() % 8 ? VGA : in.Small(16), graphMode = in.Byte() % 8 ? VGAHi : in.Small(8);
        InitGraph(driver, graphMode, "");
        if (!GraphIsOpen()) {  // refused: open it again as it was
          int16_t vga = VGA, hi = VGAHi;
          InitGraph(vga, hi, "");
        }
        (void)GraphResult();
      }
      break;
    case Op::ShortLine: {
      // Short lines and pixels near one another, where drawing overlaps.
      currentCall = "Line (short)";
      const int16_t x = static_cast<int16_t>(in.Byte() + in.Byte()), y = static_cast<int16_t>(in.Byte() * 2);
      // One read a statement: the order a call's arguments are worked out
      // in is the compiler's, and differs between x86-64 and ARM.
      const int8_t dy = static_cast<int8_t>(in.Byte());
      const int8_t dx = static_cast<int8_t>(in.Byte());
      Line(x, y, static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy));
      break;
    }
  }
  ++GraphFuzzCalls;
  if (!ScreenGuardsIntact()) Fail("a write outside the screen's memory");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  currentInput = data;
  currentSize = size;
  currentCall = "(start)";
  GraphFuzzInputScreens = 0;
  Reader in(data, size);
  const uint8_t modeByte = in.Byte();
  OpenScreen(modeByte % 16 < 12 ? Mode{640, 480} : OddModes[modeByte % std::size(OddModes)]);
  images.clear();  // no longer registered: the built-ins replaced them
  (void)TakeDamage();
  shownScreen.assign(ScreenPixels(), ScreenPixels() + static_cast<size_t>(ScreenWidth()) * ScreenHeight());
  RememberColours();
  while (!in.Done()) Call(in);
  CheckDamage();
  ChecksumState();
  return 0;
}
