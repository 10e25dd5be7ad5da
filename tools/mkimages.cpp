// mkimages - writes the C++ source of the built-in driver and font images.
//
// usage: mkimages PSF TRIPLEX_JHF SMALL_JHF OUT.cpp
//
// The 8 x 8 cells are the first 256 glyphs of a PSF1 console font (code page
// 866), copied bit for bit. The two stroked fonts are converted from Hershey
// roman sets in James Hurt's JHF format, which hold ASCII 32..126 in order:
//
//   - The line's body is the ink of the font's glyphs, top to bottom; it
//     spans TextHeight's rows from the first to the last at the font's
//     design size (Triplex 16 rows at size 1, Small 8 at size 4), so
//     nothing pokes out below or above. Triplex's body is the ink of all
//     its glyphs and x is scaled like y. Small is too small for brackets to
//     set the body: its body is the ink of the letters and digits, and a
//     taller glyph is squeezed down into it.
//   - Triplex keeps Hershey's own advance widths. A glyph whose recorded
//     bounds do not contain its ink (triplex 'J' has a zero advance) gets the
//     font's median side bearing beyond the ink on that side.
//   - Small is set on two fixed pitches, 6 pixels at size 4 and 5 for narrow
//     glyphs, so that a line's width follows from its letters the way a
//     small screen font's does. A glyph is narrow when its natural width is
//     at most NarrowShare of the figure width ('0'). The natural width is
//     the Hershey advance, but never more than the ink plus the median side
//     bearings: Hershey sets '1' on the common figure width, though its ink
//     is a single stem. Across, a figure's ink fills the room of a wide
//     cell (all but its last column, which keeps glyphs apart); every
//     glyph's ink is scaled alike, squeezed when it is too wide for its own
//     cell's room, and centred in that room.
#include <algorithm>  // std::min, std::max, std::nth_element
#include <cmath>      // std::lround
#include <cstdio>     // std::snprintf
#include <fstream>    // reading the font data, writing the source
#include <iostream>   // diagnostics
#include <sstream>    // whole-file reads
#include <string>     // paths and lines
#include <vector>     // glyphs, strokes, bytes

#include "platform/formats/bgi_image.h"    // the image header, the driver image
#include "platform/formats/stroke_font.h"  // the stroked font payload

namespace {

constexpr int FirstChar = 32;  // the roman sets hold ASCII 32..126
constexpr int CharCount = 95;
constexpr int UnitsPerDesignPixel = 64;  // sub-pixel precision of the strokes
constexpr double NarrowShare = 0.6;

struct Point {
  int x, y;
};
struct HersheyGlyph {
  int left = 0, right = 0;
  std::vector<std::vector<Point>> strokes;
  bool inked = false;
  int inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0;
};

bool Fail(const std::string& message) {
  std::cerr << "mkimages: " << message << '\n';
  return false;
}

bool ReadFile(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// PSF1: magic 36 04, mode (bit 0: 512 glyphs), bytes per glyph, glyphs.
bool ReadPsf8x8(const char* path, uint8_t cells[256][8]) {
  std::string data;
  if (!ReadFile(path, data)) return false;
  if (data.size() < 4 || static_cast<uint8_t>(data[0]) != 0x36 || static_cast<uint8_t>(data[1]) != 0x04)
    return Fail(std::string(path) + " is not a PSF1 font");
  if (static_cast<uint8_t>(data[3]) != 8) return Fail(std::string(path) + " does not have 8-row glyphs");
  if (data.size() < 4 + 256 * 8) return Fail(std::string(path) + " is truncated");
  for (int c = 0; c < 256; ++c)
    for (int row = 0; row < 8; ++row) cells[c][row] = static_cast<uint8_t>(data[4 + 8 * c + row]);
  return true;
}

// JHF: "NNNNNCCC" (id, vertex count including the bounds pair), then pairs of
// characters offset from 'R', the first pair the left and right bounds and
// " R" lifting the pen; a long glyph wraps over several lines.
bool ReadJhf(const char* path, std::vector<HersheyGlyph>& glyphs) {
  std::string data;
  if (!ReadFile(path, data)) return false;
  std::vector<std::string> lines;
  std::istringstream in(data);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  glyphs.clear();
  for (size_t i = 0; i < lines.size() && glyphs.size() < CharCount;) {
    const std::string& head = lines[i++];
    if (head.size() < 10) return Fail(std::string(path) + ": short glyph line");
    int vertices = 0;
    for (int k = 5; k < 8; ++k) {
      const char c = head[k];
      if (c != ' ' && (c < '0' || c > '9')) return Fail(std::string(path) + ": bad vertex count");
      vertices = vertices * 10 + (c == ' ' ? 0 : c - '0');
    }
    std::string body = head.substr(8);
    while (body.size() < size_t{2} * vertices && i < lines.size()) body += lines[i++];
    if (vertices < 1 || body.size() < size_t{2} * vertices)
      return Fail(std::string(path) + ": truncated glyph");

    HersheyGlyph glyph;
    glyph.left = body[0] - 'R';
    glyph.right = body[1] - 'R';
    bool penUp = true;
    for (int v = 1; v < vertices; ++v) {
      const char cx = body[size_t{2} * v], cy = body[size_t{2} * v + 1];
      if (cx == ' ' && cy == 'R') {
        penUp = true;
        continue;
      }
      const Point p{cx - 'R', cy - 'R'};
      if (penUp) glyph.strokes.emplace_back();
      penUp = false;
      glyph.strokes.back().push_back(p);
      if (!glyph.inked) {
        glyph.inkLeft = glyph.inkRight = p.x;
        glyph.inkTop = glyph.inkBottom = p.y;
        glyph.inked = true;
      }
      glyph.inkLeft = std::min(glyph.inkLeft, p.x);
      glyph.inkRight = std::max(glyph.inkRight, p.x);
      glyph.inkTop = std::min(glyph.inkTop, p.y);
      glyph.inkBottom = std::max(glyph.inkBottom, p.y);
    }
    glyphs.push_back(glyph);
  }
  if (glyphs.size() != CharCount) return Fail(std::string(path) + ": fewer than 95 glyphs");
  return true;
}

int Median(std::vector<int> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

struct Bearings {
  int left, right;
};
Bearings MedianBearings(const std::vector<HersheyGlyph>& glyphs) {
  std::vector<int> left, right;
  for (const HersheyGlyph& g : glyphs) {
    if (!g.inked || g.left > g.inkLeft || g.right < g.inkRight) continue;
    left.push_back(g.inkLeft - g.left);
    right.push_back(g.right - g.inkRight);
  }
  return {Median(left), Median(right)};
}

struct Design {
  const char* name;
  int designSize;  // the character size the rows below are counted at
  int rows;        // TextHeight at the design size
  // Small only: fixed pitches in pixels at the design size rather than
  // Hershey's advances, and a line body spanned by the letters and digits.
  bool pitched;
  int widePitch, narrowPitch;
};

bool IsAlphanumeric(int code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

bool ConvertFont(const char* path, const Design& design, std::vector<uint8_t>& image) {
  std::vector<HersheyGlyph> glyphs;
  if (!ReadJhf(path, glyphs)) return false;

  // The line's body, top to bottom, in Hershey units.
  int top = 0, bottom = 0;
  bool any = false;
  for (int i = 0; i < CharCount; ++i) {
    const HersheyGlyph& g = glyphs[i];
    if (!g.inked || (design.pitched && !IsAlphanumeric(FirstChar + i))) continue;
    top = any ? std::min(top, g.inkTop) : g.inkTop;
    bottom = any ? std::max(bottom, g.inkBottom) : g.inkBottom;
    any = true;
  }
  if (!any || bottom <= top) return Fail(std::string(path) + ": no ink");

  const int unit = UnitsPerDesignPixel;
  const double scale = static_cast<double>((design.rows - 1) * unit) / (bottom - top);
  const Bearings bearings = MedianBearings(glyphs);
  const HersheyGlyph& figure = glyphs['0' - FirstChar];
  const int figureWidth = figure.right - figure.left;
  // In the pitched font a figure's ink fills the room of a wide cell.
  const double pitchedAcross =
      static_cast<double>((design.widePitch - 2) * unit) / std::max(1, figure.inkRight - figure.inkLeft);

  StrokeFontData font{FirstChar,
                      static_cast<uint16_t>(unit * design.designSize),
                      static_cast<uint16_t>(design.rows * unit),
                      0,
                      {}};
  const HersheyGlyph& capital = glyphs['H' - FirstChar];
  font.baseline = static_cast<uint16_t>(std::lround((capital.inkBottom - top) * scale));

  for (HersheyGlyph g : glyphs) {
    if (g.inked && g.left > g.inkLeft) g.left = g.inkLeft - bearings.left;
    if (g.inked && g.right < g.inkRight) g.right = g.inkRight + bearings.right;

    // x in units from the glyph's pen position: offset + (hx - origin) * across.
    double origin = g.left, across = scale, offset = 0;
    long advance = std::lround((g.right - g.left) * scale);
    if (design.pitched) {
      int natural = g.right - g.left;
      if (g.inked) natural = std::min(natural, g.inkRight - g.inkLeft + bearings.left + bearings.right);
      const bool narrow = natural <= NarrowShare * figureWidth;
      const int pitch = narrow ? design.narrowPitch : design.widePitch;
      advance = long{pitch} * unit;
      const double room = (pitch - 2) * unit;  // the last column stays empty
      const double width = (g.inkRight - g.inkLeft) * pitchedAcross;
      across = width > room ? pitchedAcross * room / width : pitchedAcross;
      origin = g.inkLeft;
      offset = (room - (g.inkRight - g.inkLeft) * across) / 2;
    }
    // y likewise; a glyph taller than the body is squeezed into it.
    const int glyphTop = g.inked ? std::min(top, g.inkTop) : top;
    const int glyphBottom = g.inked ? std::max(bottom, g.inkBottom) : bottom;
    const double down = scale * (bottom - top) / (glyphBottom - glyphTop);

    StrokeGlyphData out{static_cast<uint16_t>(advance), {}};
    for (const std::vector<Point>& stroke : g.strokes) {
      for (size_t k = 0; k < stroke.size(); ++k) {
        const long x = std::lround(offset + (stroke[k].x - origin) * across);
        const long y = std::lround((stroke[k].y - glyphTop) * down);
        out.points.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y), k == 0});
      }
    }
    font.glyphs.push_back(out);
  }

  image = BuildImage(design.name, ImageKindFont, EncodeStrokeFont(font));
  ImageView view;
  StrokeFont parsed;
  if (!ParseImage(image.data(), image.size(), view) || !ParseStrokeFont(view, parsed))
    return Fail(std::string(path) + ": the converted font does not check");
  return true;
}

void WriteArray(std::ostream& out, const char* name, const std::vector<uint8_t>& bytes) {
  out << "extern const uint8_t " << name << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n ";
    out << ' ' << static_cast<int>(bytes[i]) << ',';
  }
  out << "\n};\nextern const size_t " << name << "Size = " << bytes.size() << ";\n\n";
}

void WriteCells(std::ostream& out, const uint8_t cells[256][8]) {
  out << "extern const uint8_t Bitmap8x8Font[256][8] = {\n";
  char buffer[16];
  for (int c = 0; c < 256; ++c) {
    out << "  {";
    for (int row = 0; row < 8; ++row) {
      std::snprintf(buffer, sizeof buffer, "0x%02x%s", cells[c][row], row < 7 ? ", " : "");
      out << buffer;
    }
    out << "},\n";
  }
  out << "};\n";
}

constexpr const char* Acknowledgements =
    "// The 8 x 8 cells come from Debian's console-cyrillic (866_8x8.psf).\n"
    "//\n"
    "// The Triplex and Small fonts are converted from the Hershey fonts\n"
    "// (Debian's hershey-fonts-data, rowmant.jhf and rowmans.jhf):\n"
    "//   - The Hershey Fonts were originally created by Dr. A. V. Hershey while\n"
    "//     working at the U. S. National Bureau of Standards.\n"
    "//   - The format of the Font data in this distribution was originally\n"
    "//     created by James Hurt, Cognition, Inc., 900 Technology Park Drive,\n"
    "//     Billerica, MA 01821 (mit-eddie!ci-dandelion!hurt).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: mkimages PSF TRIPLEX_JHF SMALL_JHF OUT.cpp\n";
    return 2;
  }
  static uint8_t cells[256][8];
  std::vector<uint8_t> triplex, small;
  if (!ReadPsf8x8(argv[1], cells)) return 1;
  if (!ConvertFont(argv[2], {"TRIP", 1, 16, false, 0, 0}, triplex)) return 1;
  if (!ConvertFont(argv[3], {"LITT", 4, 8, true, 6, 5}, small)) return 1;

  std::ofstream out(argv[4]);
  out << "// Generated by tools/mkimages. Do not edit.\n//\n" << Acknowledgements;
  out << "#include \"platform/formats/builtin_images.h\"\n\n";
  WriteArray(out, "EgavgaDriverImage", BuildDriverImage(VgaHiMode));
  WriteArray(out, "TriplexFontImage", triplex);
  WriteArray(out, "SmallFontImage", small);
  WriteCells(out, cells);
  return out ? 0 : 1;
}
