// mkicons: draws the game's icon, four of its pieces on a corner of the board (BLUE and RED
// above, GREEN and BLUE below), as the board picture's tiles are drawn: a raised tile with a
// bevel, a domed stud and a glint, in the EGA's colours. Each PNG size is drawn for itself,
// on whole pixels, so that it is sharp; the SVG holds the same shapes for any size.
//   mkicons DIR APP-ID SIZE...   writes DIR/SIZE/APP-ID.png for each SIZE and DIR/APP-ID.svg, and
//   DIR/APP-ID.ico (the Windows program's icon) of the sizes 16, 32, 48 and 256 among them
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/png_writer.h"

namespace {

using korvane::kEgaPalette;

enum : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kRed = 4,
  kLightGrey = 7,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightRed = 12,
  kYellow = 14
};

struct Shades {
  int light, body, dark;
};
constexpr Shades kBlueShades{kLightBlue, kBlue, kBlack};
constexpr Shades kRedShades{kLightRed, kRed, kBlack};
constexpr Shades kGreenShades{kLightGreen, kGreen, kBlack};
// The four cells: top left, top right, bottom left, bottom right.
constexpr Shades kCells[4] = {kBlueShades, kRedShades, kGreenShades, kBlueShades};

// Where the shapes of one size fall, in whole pixels.
struct Layout {
  int size = 0;
  int margin = 0;  // transparent all round
  int frame = 0;   // the yellow frame of the player to move, then a black line
  int line = 0;    // the black grid line between cells
  int cell = 0;
  int CellX(int i) const { return margin + 2 * frame + (i % 2) * (cell + line); }
  int CellY(int i) const { return margin + 2 * frame + (i / 2) * (cell + line); }
};

Layout LayoutFor(int size) {
  Layout l;
  l.size = size;
  l.frame = std::max(1, size / 48);
  l.line = std::max(1, size / 64);
  l.margin = size / 32;
  // What is left over goes into the margin, so the picture stays centred.
  l.cell = (size - 2 * l.margin - 4 * l.frame - l.line) / 2;
  const int spare = size - (2 * l.margin + 4 * l.frame + l.line + 2 * l.cell);
  l.line += spare % 2;
  l.margin += spare / 2;
  return l;
}

class Picture {
 public:
  explicit Picture(int size) : size_(size), colours_(static_cast<size_t>(size * size), -1) {}
  void Fill(int x1, int y1, int x2, int y2, int colour) {
    for (int y = std::max(0, y1); y <= std::min(size_ - 1, y2); ++y) {
      for (int x = std::max(0, x1); x <= std::min(size_ - 1, x2); ++x) colours_[y * size_ + x] = colour;
    }
  }
  // A filled ellipse inside the box, pixel centres tested against it.
  void Ellipse(int x1, int y1, int x2, int y2, int colour) {
    const double cx = (x1 + x2 + 1) / 2.0, cy = (y1 + y2 + 1) / 2.0;
    const double rx = (x2 - x1 + 1) / 2.0, ry = (y2 - y1 + 1) / 2.0;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
        if (u * u + v * v <= 1.0) Fill(x, y, x, y, colour);
      }
    }
  }
  // The picture as a PNG file's bytes, empty when libpng fails.
  std::vector<uint8_t> Png() const {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
          auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
          out->insert(out->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, size_, size_, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(size_) * 4);
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        const int c = colours_[y * size_ + x];
        const uint32_t rgb = c < 0 ? 0 : kEgaPalette[c];
        row[x * 4 + 0] = static_cast<uint8_t>(rgb >> 16);
        row[x * 4 + 1] = static_cast<uint8_t>(rgb >> 8);
        row[x * 4 + 2] = static_cast<uint8_t>(rgb);
        row[x * 4 + 3] = c < 0 ? 0 : 255;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
  }

 private:
  int size_;
  std::vector<int> colours_;  // -1: transparent
};

// The shapes, each as an SVG element too.
struct Svg {
  std::string text;
  void Rect(int x, int y, int w, int h, int colour) {
    text += "  <rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
            "\" height=\"" + std::to_string(h) + "\" fill=\"" + Hex(colour) + "\"/>\n";
  }
  void Ellipse(int x1, int y1, int x2, int y2, int colour) {
    const double cx = (x1 + x2 + 1) / 2.0, cy = (y1 + y2 + 1) / 2.0, rx = (x2 - x1 + 1) / 2.0, ry = (y2 - y1 + 1) / 2.0;
    char buf[160];
    std::snprintf(buf, sizeof buf, "  <ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"%s\"/>\n", cx, cy, rx, ry,
                  Hex(colour).c_str());
    text += buf;
  }
  static std::string Hex(int colour) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(kEgaPalette[colour]));
    return buf;
  }
};

// Draws into both the picture and the SVG, so that the two never differ.
struct Pen {
  Picture& picture;
  Svg* svg;
  void Fill(int x1, int y1, int x2, int y2, int colour) {
    picture.Fill(x1, y1, x2, y2, colour);
    if (svg) svg->Rect(x1, y1, x2 - x1 + 1, y2 - y1 + 1, colour);
  }
  void Ellipse(int x1, int y1, int x2, int y2, int colour) {
    picture.Ellipse(x1, y1, x2, y2, colour);
    if (svg) svg->Ellipse(x1, y1, x2, y2, colour);
  }
};

// One piece tile in the box (x1,y1)-(x2,y2), as the board picture's tiles.
void DrawTile(Pen& pen, int x1, int y1, int x2, int y2, Shades s, int bevel) {
  pen.Fill(x1, y1, x2, y2, s.body);
  const int w = x2 - x1 + 1;
  if (w < 8) {
    // Too small for a bevel and a stud: the piece and its glint.
    const int g = std::max(1, w / 3);
    pen.Fill(x1 + 1, y1 + 1, x1 + g, y1 + g, s.light);
    return;
  }
  pen.Fill(x1, y1, x2, y1 + bevel - 1, s.light);  // lit from the upper left
  pen.Fill(x1, y1, x1 + bevel - 1, y2, s.light);
  pen.Fill(x1 + bevel, y2 - bevel + 1, x2, y2, s.dark);
  pen.Fill(x2 - bevel + 1, y1 + bevel, x2, y2, s.dark);
  // The stud: two thirds of the tile, with its shadow, its lit rim and a glint.
  const int sw = std::max(3, w * 2 / 3);
  const int sx1 = x1 + (w - sw) / 2, sy1 = y1 + (w - sw) / 2;
  const int sx2 = sx1 + sw - 1, sy2 = sy1 + sw - 1;
  pen.Ellipse(sx1 + bevel, sy1 + bevel, sx2 + bevel, sy2 + bevel, s.dark);
  pen.Ellipse(sx1, sy1, sx2, sy2, s.light);
  pen.Ellipse(sx1 + bevel, sy1 + bevel, sx2, sy2, s.body);
  if (sw >= 12) {
    const int gx = sx1 + sw / 4, gy = sy1 + sw / 4, gw = std::max(2, sw / 6);
    pen.Fill(gx, gy, gx + gw - 1, gy + bevel - 1, s.light);
    pen.Fill(gx - bevel, gy + bevel, gx + gw - 1 - bevel, gy + 2 * bevel - 1, s.light);
  }
}

void DrawIcon(Pen& pen, const Layout& l) {
  const int outer1 = l.margin, outer2 = l.size - 1 - l.margin;
  pen.Fill(outer1, outer1, outer2, outer2, kYellow);
  pen.Fill(outer1 + l.frame, outer1 + l.frame, outer2 - l.frame, outer2 - l.frame, kBlack);
  const int bevel = std::max(1, l.cell / 24);
  for (int i = 0; i < 4; ++i) {
    const int x = l.CellX(i), y = l.CellY(i);
    DrawTile(pen, x, y, x + l.cell - 1, y + l.cell - 1, kCells[i], bevel);
  }
}

// Bytes into a file, made or emptied.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !bytes.empty() && static_cast<bool>(out);
}

// The sizes a Windows icon file holds: the shell's small, large and extra large icons and the
// jumbo one. Each is a PNG inside the .ico, as Windows reads them since Vista.
constexpr int kWindowsIconSizes[] = {16, 32, 48, 256};

// An .ico file of PNG images: the six-byte header, a sixteen-byte entry per image (its width
// and height, 0 meaning 256; 32 bits a pixel; its length and where it starts), then the images.
std::vector<uint8_t> IcoFile(const std::vector<std::pair<int, std::vector<uint8_t>>>& images) {
  std::vector<uint8_t> out;
  auto u16 = [&](unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](std::size_t v) {
    u16(static_cast<unsigned>(v & 0xffff));
    u16(static_cast<unsigned>(v >> 16));
  };
  u16(0);  // reserved
  u16(1);  // an icon, not a cursor
  u16(static_cast<unsigned>(images.size()));
  std::size_t offset = 6 + 16 * images.size();
  for (const auto& [size, png] : images) {
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    u16(1);            // colour planes
    u16(32);           // bits a pixel
    u32(png.size());
    u32(offset);
    offset += png.size();
  }
  for (const auto& image : images) out.insert(out.end(), image.second.begin(), image.second.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: mkicons DIR APP-ID SIZE...\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::string id = argv[2];
  std::vector<std::pair<int, std::vector<uint8_t>>> ico_images;
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "mkicons: %s is no icon size (16..1024)\n", argv[i]);
      return 2;
    }
    Picture picture(size);
    Pen pen{picture, nullptr};
    DrawIcon(pen, LayoutFor(size));
    std::filesystem::create_directories(dir / std::to_string(size));
    const auto path = dir / std::to_string(size) / (id + ".png");
    const std::vector<uint8_t> png = picture.Png();
    if (!WriteFile(path, png)) {
      std::fprintf(stderr, "mkicons: cannot write %s\n", path.string().c_str());
      return 1;
    }
    if (std::find(std::begin(kWindowsIconSizes), std::end(kWindowsIconSizes), size) != std::end(kWindowsIconSizes)) {
      ico_images.emplace_back(size, png);
    }
  }
  // The Windows program's icon: the same PNG images, smallest first.
  if (!ico_images.empty()) {
    std::sort(ico_images.begin(), ico_images.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto ico_path = dir / (id + ".ico");
    if (!WriteFile(ico_path, IcoFile(ico_images))) {
      std::fprintf(stderr, "mkicons: cannot write %s\n", ico_path.string().c_str());
      return 1;
    }
  }
  // The scalable icon: the shapes of the 256-pixel one, on a 256-unit canvas.
  Picture scratch(256);
  Svg svg;
  Pen pen{scratch, &svg};
  DrawIcon(pen, LayoutFor(256));
  const auto svg_path = dir / (id + ".svg");
  std::ofstream out(svg_path, std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\" "
         "shape-rendering=\"crispEdges\">\n"
      << svg.text << "</svg>\n";
  if (!out) {
    std::fprintf(stderr, "mkicons: cannot write %s\n", svg_path.string().c_str());
    return 1;
  }
  return 0;
}
