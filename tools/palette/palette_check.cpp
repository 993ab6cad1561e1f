// palette_check: how far apart BLUE's, RED's and GREEN's pieces look in each presentation
// palette, for normal vision and with protanopia, deuteranopia or tritanopia; and a shot of the
// automation mode shown through a palette as such a player sees it.
//
//   palette_check [--pictures DIR]
//       prints, for both palettes, the three players' colours, their bright shades and the
//       pieces as drawn (the mean colour of the board's piece squares, emblem included) as
//       each vision sees them, with the smallest CIEDE2000 between two players
//   palette_check --render SHOT.png OUT.png [--palette classic|contrast]
//                 [--vision normal|protanopia|deuteranopia|tritanopia] [--scale N]
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "colour_vision.h"
#include "platform/png_writer.h"
#include "platform/presentation_palette.h"

namespace {

using korvane::Palette;
using korvane::PaletteChoice;
using namespace korvane::vision;

// These four arrays run in parallel: index 0 is BLUE, 1 is RED and 2 is GREEN in each. Closest
// stores the same indices, so a change of order has to be made in all of them.
constexpr const char* kPlayers[] = {"BLUE", "RED", "GREEN"};
constexpr int kBody[] = {1, 4, 2};
// Each bright shade is the body colour's palette number plus 8.
constexpr int kBright[] = {9, 12, 10};
// Columns count from 1, as MeanPiece expects: BLUE's 5 starts at x = 43 + 34 * 4 = 179.
constexpr int kSheetColumn[] = {5, 2, 3};  // the piece squares in the board picture's first row

// The start value lies far above any real colour difference, so the first pair compared always
// replaces it.
struct Closest {
  double difference = 1e9;
  int a = 0, b = 0;
};

// Tries the pairs BLUE/RED, BLUE/GREEN and RED/GREEN. The strict comparison keeps the earlier pair
// on a tie.
Closest Smallest(const std::array<uint32_t, 3>& rgb, Vision v) {
  Closest c;
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      const double d = SeenDifference(rgb[a], rgb[b], v);
      if (d < c.difference) c = {d, a, b};
    }
  }
  return c;
}

// The mean colour, in linear light, of a piece square inside its black grid lines as the
// vision sees it.
uint32_t MeanPiece(const korvane::HeadlessMachine& m, int column, const Palette& palette, Vision v) {
  // The added 1 steps over the black outline of the square. For column 5 the area is x 180 to 211
  // and y 59 to 80, which is 32 x 22 pixels.
  const int x1 = 43 + 34 * (column - 1) + 1, y1 = 58 + 1;
  Linear sum;
  int n = 0;
  for (int y = y1; y < y1 + 22; ++y) {
    for (int x = x1; x < x1 + 32; ++x) {
      // Each pixel is simulated before it is summed, because Simulate clips and the mean of
      // clipped colours can differ from the clipped mean. The mask keeps the number within the
      // palette's 16 entries.
      const Linear c = Simulate(LinearFromRgb(palette[static_cast<size_t>(m.ReadPixel(x, y) & 15)]), v);
      sum.r += c.r;
      sum.g += c.g;
      sum.b += c.b;
      ++n;
    }
  }
  return RgbFromLinear({sum.r / n, sum.g / n, sum.b / n});
}

// Lists the colours as hex RRGGBB with one space between them, in the order given. An empty string
// so far marks the first colour, which gets no space before it.
std::string Seen(const std::array<uint32_t, 3>& rgb, Vision v) {
  std::string s;
  for (uint32_t c : rgb) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%s%06X", s.empty() ? "" : " ", RgbFromLinear(Simulate(LinearFromRgb(c), v)));
    s += hex;
  }
  return s;
}

// The asterisks print the number bold once the table is shown as Markdown.
std::string Verdict(const Closest& c) {
  char text[48];
  std::snprintf(text, sizeof text, "**%.1f** %s/%s", c.difference, kPlayers[c.a], kPlayers[c.b]);
  return text;
}

// Prints one table row for each palette and vision and returns the exit code. The board picture is
// loaded once, since its pixels are colour numbers and only the palette and the vision change
// between rows.
int Measure(const std::filesystem::path& pictures) {
  korvane::HeadlessMachine m(pictures);
  m.SetGraphicsMode();
  m.SetDrawPage(korvane::kPage0);
  if (m.LoadPicture("KORVANE.OV2", 0, 0) != 0) {
    std::fprintf(stderr, "palette_check: no KORVANE.OV2 in %s\n", pictures.string().c_str());
    return 1;
  }
  std::printf("Seen with Machado et al. 2009 (severity 1.0) on linear sRGB; differences are CIEDE2000.\n");
  std::printf("Pieces: the mean colour of the 32 x 22 piece square of the board, emblem included.\n\n");
  std::printf(
      "| palette | vision | BLUE RED GREEN | smallest | bright shades | smallest | pieces as drawn | smallest |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const PaletteChoice choice : {PaletteChoice::Classic, PaletteChoice::Contrast}) {
    const Palette& palette = korvane::PresentationPalette(choice);
    std::array<uint32_t, 3> body{}, bright{};
    for (int p = 0; p < 3; ++p) {
      body[p] = palette[static_cast<size_t>(kBody[p])];
      bright[p] = palette[static_cast<size_t>(kBright[p])];
    }
    for (const Vision v : kVisions) {
      std::array<uint32_t, 3> pieces{};
      for (int p = 0; p < 3; ++p) pieces[p] = MeanPiece(m, kSheetColumn[p], palette, v);
      // The means are already as seen: compare them as they are.
      Closest piece_closest;
      for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
          // Passing v here would apply the deficiency a second time, so both this comparison and
          // the printed piece colours use Vision::Normal.
          const double d = SeenDifference(pieces[a], pieces[b], Vision::Normal);
          if (d < piece_closest.difference) piece_closest = {d, a, b};
        }
      }
      std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", std::string(korvane::PaletteName(choice)).c_str(),
                  std::string(VisionName(v)).c_str(), Seen(body, v).c_str(), Verdict(Smallest(body, v)).c_str(),
                  Seen(bright, v).c_str(), Verdict(Smallest(bright, v)).c_str(), Seen(pieces, Vision::Normal).c_str(),
                  Verdict(piece_closest).c_str());
    }
  }
  return 0;
}

// An 8-bit indexed PNG as its colour numbers.
bool ReadIndexedPng(const std::filesystem::path& path, int& width, int& height, std::vector<uint8_t>& colours) {
#ifdef _WIN32
  FILE* file = _wfopen(path.c_str(), L"rb");  // a Windows path is wide
#else
  FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so a failure in any later read call
  // ends in this cleanup. The null tests come first because png_jmpbuf needs a valid png. Both
  // pointers are set before the setjmp and left alone until they are destroyed, which keeps their
  // values defined after a jump.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  // PNG_TRANSFORM_PACKING spreads pixels of 1, 2 or 4 bits to one byte each, so that rows[y][x]
  // below is a single pixel.
  png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
  const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  if (indexed) {
    // The rows belong to the png structure, so they are copied out before it is destroyed. The
    // mask keeps every number below 16, the size of Render's colour table.
    png_bytepp rows = png_get_rows(png, info);
    colours.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) colours[static_cast<size_t>(y) * width + x] = rows[y][x] & 15;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  // An image of another colour type returns false with colours untouched, although width and
  // height have been set.
  return indexed;
}

// Recolours a shot through the palette and the vision and enlarges it by whole pixels. Returns the
// exit code.
int Render(const std::filesystem::path& in, const std::filesystem::path& out, PaletteChoice choice, Vision v,
           int scale) {
  int w = 0, h = 0;
  std::vector<uint8_t> colours;
  if (!ReadIndexedPng(in, w, h, colours)) {
    std::fprintf(stderr, "palette_check: %s is not a shot of the automation mode\n", in.string().c_str());
    return 1;
  }
  const Palette& palette = korvane::PresentationPalette(choice);
  std::array<uint32_t, 16> seen{};
  // A shot has at most 16 colours, so each is converted once here and the pixel loop only looks
  // them up.
  for (size_t i = 0; i < 16; ++i) seen[i] = RgbFromLinear(Simulate(LinearFromRgb(palette[i]), v));
  const int sw = w * scale, sh = h * scale;
  std::vector<uint32_t> pixels(static_cast<size_t>(sw) * sh);
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) {
      // Integer division repeats each source pixel in a scale x scale block: at scale 3, output
      // columns 6 to 8 all read source column 2.
      pixels[static_cast<size_t>(y) * sw + x] = seen[colours[static_cast<size_t>(y / scale) * w + x / scale]];
    }
  }
  std::string error;
  if (!korvane::WriteRgbPng(out, sw, sh, pixels, &error)) {
    std::fprintf(stderr, "palette_check: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Returns 2 so that main can print the help and leave in one statement.
int Usage() {
  std::fprintf(stderr,
               "usage: palette_check [--pictures DIR]\n"
               "       palette_check --render SHOT.png OUT.png [--palette classic|contrast]\n"
               "                     [--vision normal|protanopia|deuteranopia|tritanopia] [--scale N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path pictures = KORVANE_PICTURE_DIR;
  std::filesystem::path in, out;
  PaletteChoice choice = PaletteChoice::Classic;
  Vision vision = Vision::Normal;
  int scale = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--pictures" && has_value) {
      pictures = argv[++i];
    } else if (arg == "--render" && i + 2 < argc) {
      in = argv[++i];
      out = argv[++i];
    } else if (arg == "--palette" && has_value) {
      const auto p = korvane::PaletteByName(argv[++i]);
      if (!p) return Usage();
      choice = *p;
    } else if (arg == "--vision" && has_value) {
      const std::string name = argv[++i];
      bool found = false;
      // The accepted words are the ones VisionName returns, so a new entry in kVisions with its
      // own name is accepted without a change here.
      for (const Vision v : kVisions) {
        if (VisionName(v) == name) {
          vision = v;
          found = true;
        }
      }
      if (!found) return Usage();
    } else if (arg == "--scale" && has_value) {
      // atoi gives 0 for text that does not start with a number, and the range test then rejects
      // it.
      scale = std::atoi(argv[++i]);
      if (scale < 1 || scale > 8) return Usage();
    } else {
      return Usage();
    }
  }
  // An input shot selects rendering, and --pictures then has no effect. Without one, the palette,
  // vision and scale options are checked but not used, since Measure goes through both palettes
  // and all visions itself.
  return in.empty() ? Measure(pictures) : Render(in, out, choice, vision, scale);
}
