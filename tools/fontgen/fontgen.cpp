// Builds the game's three PC fonts (8 x 8, 8 x 14, 8 x 16, all 256 characters of the PC
// character set) from the Linux console fonts, and writes them as C++ tables.
//
//   fontgen OUTPUT.cpp FONT.psf.gz...
//
// The console fonts list the Unicode characters each glyph stands for. Each PC character code
// is looked up through its Unicode meaning in every font of the right height, in the order
// given; a glyph that is the character's own (the first character its glyph lists) beats one
// that a font only borrows for it (Uni2, for one, draws the double-line frames with its single
// lines). Characters no font of a height has are taken from the 16-row glyph (14 rows) or
// drawn here (8 rows).
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kPackageHint =
    "The PC fonts are built from the Linux console fonts of Debian's console-setup-linux package "
    "(/usr/share/consolefonts). Install it with: sudo apt-get install console-setup-linux";

// What each PC character code shows, as Unicode; some codes have a second spelling that a
// console font may use instead (the triangles 16 and 17).
struct CodeMeaning {
  char32_t first = 0;
  char32_t second = 0;
};

std::array<CodeMeaning, 256> PcCharacterSet() {
  std::array<CodeMeaning, 256> set{};
  // Codes 1..31 are the symbols the PC shows for them, 127 the little house.
  const char32_t low[32] = {0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
                            0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
                            0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  const char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
      0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
      0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
      0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
      0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
      0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
      0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
      0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
      0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  for (int c = 0; c < 32; ++c) set[c].first = low[c];
  for (int c = 32; c < 127; ++c) set[c].first = static_cast<char32_t>(c);
  set[127].first = 0x2302;
  for (int c = 128; c < 256; ++c) set[c].first = high[c - 128];
  set[16].second = 0x25B6;  // the console fonts draw the pointer triangles under these names
  set[17].second = 0x25C0;
  set[30].second = 0x25B4;
  set[31].second = 0x25BE;
  return set;
}

// Codes that are blank on the PC whatever a font draws there.
bool IsBlank(int code) { return code == 0 || code == 32 || code == 255; }

struct ConsoleFont {
  std::string name;
  int height = 0;
  int width = 0;
  std::vector<std::vector<uint8_t>> glyphs;     // one byte a row (8-pixel-wide fonts)
  std::vector<std::vector<char32_t>> meanings;  // per glyph, the characters it stands for
};

std::optional<std::vector<uint8_t>> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t buffer[16384];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  const bool ok = got == 0;
  gzclose(file);
  if (!ok) return std::nullopt;
  return bytes;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Decodes one UTF-8 character at `at`; returns false on malformed input.
bool NextUtf8(const std::vector<uint8_t>& b, size_t& at, size_t end, char32_t& out) {
  const uint8_t lead = b[at];
  int extra = 0;
  if (lead < 0x80) {
    out = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    out = lead & 0x1F, extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    out = lead & 0x0F, extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    out = lead & 0x07, extra = 3;
  } else {
    return false;
  }
  ++at;
  for (int i = 0; i < extra; ++i, ++at) {
    if (at >= end || (b[at] & 0xC0) != 0x80) return false;
    out = (out << 6) | (b[at] & 0x3F);
  }
  return true;
}

// Reads a PSF1 or PSF2 console font with its Unicode table. Only the first character of each
// entry's plain list counts; combining sequences are skipped.
std::optional<ConsoleFont> LoadConsoleFont(const std::string& path, std::string& error) {
  const auto data = ReadGzip(path);
  if (!data) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  const std::vector<uint8_t>& b = *data;
  ConsoleFont font;
  font.name = path.substr(path.find_last_of('/') + 1);
  size_t glyph_count = 0, glyph_bytes = 0, glyph_start = 0;
  bool psf2 = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    const uint8_t mode = b[2];
    font.height = b[3];
    font.width = 8;
    glyph_count = (mode & 1) ? 512 : 256;
    glyph_bytes = font.height;
    glyph_start = 4;
    if (!(mode & 0x02)) {
      error = path + " has no Unicode table";
      return std::nullopt;
    }
  } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572u) {
    psf2 = true;
    glyph_start = Le32(b, 8);
    if (!(Le32(b, 12) & 1)) {
      error = path + " has no Unicode table";
      return std::nullopt;
    }
    glyph_count = Le32(b, 16);
    glyph_bytes = Le32(b, 20);
    font.height = static_cast<int>(Le32(b, 24));
    font.width = static_cast<int>(Le32(b, 28));
  } else {
    error = path + " is not a PSF console font";
    return std::nullopt;
  }
  if (font.width != 8 || glyph_bytes != static_cast<size_t>(font.height) || glyph_count > 4096 ||
      glyph_start + glyph_count * glyph_bytes > b.size()) {
    error = path + " is not an 8-pixel-wide font or is damaged";
    return std::nullopt;
  }
  for (size_t g = 0; g < glyph_count; ++g) {
    const uint8_t* p = &b[glyph_start + g * glyph_bytes];
    font.glyphs.emplace_back(p, p + glyph_bytes);
  }
  font.meanings.resize(glyph_count);
  size_t at = glyph_start + glyph_count * glyph_bytes;
  for (size_t g = 0; g < glyph_count; ++g) {
    bool in_sequence = false;
    while (true) {
      if (psf2) {
        if (at >= b.size()) break;
        const uint8_t v = b[at];
        if (v == 0xFF) {
          ++at;
          break;
        }
        if (v == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        char32_t ch = 0;
        if (!NextUtf8(b, at, b.size(), ch)) {
          error = path + ": damaged Unicode table";
          return std::nullopt;
        }
        if (!in_sequence) font.meanings[g].push_back(ch);
      } else {
        if (at + 1 >= b.size()) break;
        const uint16_t v = static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
        at += 2;
        if (v == 0xFFFF) break;
        if (v == 0xFFFE) {
          in_sequence = true;
          continue;
        }
        if (!in_sequence) font.meanings[g].push_back(v);
      }
    }
  }
  return font;
}

// Characters drawn here for the 8-row font, in the style of the PC's 8 x 8 set: five that no
// 8-row console font has, and the Greek letters, which the 8-row console fonts list but draw
// with the shapes of other characters (alpha as a sharp s, pi as the triple bar, ...).
const std::map<int, std::array<uint8_t, 8>>& Drawn8x8() {
  static const std::map<int, std::array<uint8_t, 8>> drawn = {
      {158, {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},  // peseta sign
      {169, {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not sign
      {224, {0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00}},  // alpha
      {226, {0x00, 0xFE, 0xC6, 0xC0, 0xC0, 0xC0, 0xC0, 0x00}},  // Gamma
      {227, {0x00, 0xFE, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x00}},  // pi
      {228, {0xFE, 0xC6, 0x60, 0x30, 0x60, 0xC6, 0xFE, 0x00}},  // Sigma
      {229, {0x00, 0x00, 0x7E, 0xD8, 0xD8, 0xD8, 0x70, 0x00}},  // sigma
      {231, {0x00, 0x76, 0xDC, 0x18, 0x18, 0x18, 0x18, 0x00}},  // tau
      {232, {0xFC, 0x30, 0x78, 0xCC, 0xCC, 0x78, 0x30, 0xFC}},  // Phi
      {233, {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0x6C, 0x38, 0x00}},  // Theta
      {234, {0x38, 0x6C, 0xC6, 0xC6, 0x6C, 0x6C, 0xEE, 0x00}},  // Omega
      {235, {0x1C, 0x30, 0x18, 0x7C, 0xCC, 0xCC, 0x78, 0x00}},  // delta
      {236, {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},  // infinity
      {237, {0x06, 0x0C, 0x7E, 0xDB, 0xDB, 0x7E, 0x60, 0xC0}},  // phi
      {238, {0x38, 0x60, 0xC0, 0xF8, 0xC0, 0x60, 0x38, 0x00}},  // epsilon
      {239, {0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
      {240, {0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0x00}},  // identical to
  };
  return drawn;
}

// The 14-row console fonts draw a copyright sign for the superscript n: take the 16-row one.
bool WrongAtFourteen(int code) { return code == 252; }

enum class Source { Own, Borrowed, FromTaller, Drawn, Blank, Joined };

struct Choice {
  std::vector<uint8_t> rows;
  Source source = Source::Blank;
  std::string from;
};

struct Lookup {
  const ConsoleFont* font = nullptr;
  size_t glyph = 0;
  bool own = false;
};

std::optional<Lookup> Find(const std::vector<ConsoleFont>& fonts, int height, const CodeMeaning& meaning) {
  std::optional<Lookup> borrowed;
  for (const ConsoleFont& font : fonts) {
    if (font.height != height) continue;
    for (size_t g = 0; g < font.meanings.size(); ++g) {
      const auto& list = font.meanings[g];
      // Some fonts leave a glyph empty that they still list (Uni2's 14-row pilcrow).
      bool empty = true;
      for (uint8_t row : font.glyphs[g]) empty = empty && row == 0;
      if (empty) continue;
      for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != meaning.first && (meaning.second == 0 || list[i] != meaning.second)) continue;
        if (i == 0) return Lookup{&font, g, true};
        if (!borrowed) borrowed = Lookup{&font, g, false};
      }
    }
  }
  return borrowed;
}

// The 16-row console glyphs and their 14-row cousins line up best with rows 0..13 kept or with
// one row dropped at top and bottom; pick the window that matches the most shared glyphs.
int BestWindowForFourteen(const std::vector<ConsoleFont>& fonts, const std::array<CodeMeaning, 256>& set) {
  int best_shift = 1, best_score = -1;
  for (int shift = 0; shift <= 2; ++shift) {
    int score = 0;
    for (int code = 1; code < 256; ++code) {
      const auto tall = Find(fonts, 16, set[code]);
      const auto short_one = Find(fonts, 14, set[code]);
      if (!tall || !short_one) continue;
      const auto& a = tall->font->glyphs[tall->glyph];
      const auto& b = short_one->font->glyphs[short_one->glyph];
      for (int r = 0; r < 14; ++r) score += a[r + shift] == b[r];
    }
    if (score > best_score) best_score = score, best_shift = shift;
  }
  return best_shift;
}

bool JoinFrames(std::array<Choice, 256>& font, const std::vector<ConsoleFont>& fonts, int height,
                const std::array<CodeMeaning, 256>& set, std::string& error);

bool BuildFont(const std::vector<ConsoleFont>& fonts, int height, const std::array<CodeMeaning, 256>& set,
               const std::array<Choice, 256>* sixteen, int fourteen_shift, std::array<Choice, 256>& out,
               std::string& error) {
  for (int code = 0; code < 256; ++code) {
    Choice& choice = out[code];
    choice.rows.assign(height, 0);
    if (IsBlank(code)) continue;
    if (height == 8 && Drawn8x8().count(code)) {
      const auto& drawn = Drawn8x8().at(code);
      choice.rows.assign(drawn.begin(), drawn.end());
      choice.source = Source::Drawn;
      continue;
    }
    const bool wrong = height == 14 && WrongAtFourteen(code);
    if (const auto found = Find(fonts, height, set[code]); found && !wrong) {
      choice.rows = found->font->glyphs[found->glyph];
      choice.source = found->own ? Source::Own : Source::Borrowed;
      choice.from = found->font->name;
      continue;
    }
    if (height == 14 && sixteen && (*sixteen)[code].source != Source::Blank) {
      const auto& tall = (*sixteen)[code].rows;
      for (int r = 0; r < 14; ++r) choice.rows[r] = tall[r + fourteen_shift];
      choice.source = Source::FromTaller;
      continue;
    }
    std::ostringstream message;
    message << "no console font of height " << height << " has PC character " << code << " (U+" << std::hex
            << static_cast<uint32_t>(set[code].first) << ")";
    error = message.str();
    return false;
  }
  return JoinFrames(out, fonts, height, set, error);
}

// ---- Frames that join ----------------------------------------------------------------------
// The window frames are built from the characters 179..218. Each has up to four arms (up,
// down, left, right), none, single or double. A frame only looks whole when every arm meets
// the cell's edge exactly where the plain lines 179, 186, 196 and 205 do; some console fonts
// draw the mixed single/double characters with thinner lines, and those are redrawn here from
// the font's own plain lines.

enum Arm { kUp, kDown, kLeft, kRight };

struct BoxArms {
  int arm[4] = {0, 0, 0, 0};  // 0 none, 1 single, 2 double
};

BoxArms ArmsOf(int code) {
  // up, down, left, right for 179..218
  static const char* kArms[40] = {"1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200", "0220", "2020",
                                  "2010", "1020", "0110", "1001", "1011", "0111", "1101", "0011", "1111", "1102",
                                  "2201", "2002", "0202", "2022", "0222", "2202", "0022", "2222", "1022", "2011",
                                  "0122", "0211", "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101"};
  BoxArms arms;
  for (int a = 0; a < 4; ++a) arms.arm[a] = kArms[code - 179][a] - '0';
  return arms;
}

struct Span {
  int first = 0;
  int last = -1;
  bool Valid() const { return last >= first; }
};

// The runs of lit pixels along a line of a glyph.
std::vector<Span> Runs(const std::vector<bool>& lit) {
  std::vector<Span> runs;
  for (int i = 0; i < static_cast<int>(lit.size()); ++i) {
    if (!lit[i]) continue;
    if (runs.empty() || runs.back().last != i - 1) runs.push_back(Span{i, i});
    runs.back().last = i;
  }
  return runs;
}

std::vector<bool> Column(const std::vector<uint8_t>& g, int x) {
  std::vector<bool> lit;
  for (uint8_t row : g) lit.push_back((row & (0x80 >> x)) != 0);
  return lit;
}

std::vector<bool> Row(const std::vector<uint8_t>& g, int y) {
  std::vector<bool> lit;
  for (int x = 0; x < 8; ++x) lit.push_back((g[y] & (0x80 >> x)) != 0);
  return lit;
}

// Where the plain lines of a font lie: rows of the horizontal lines, columns of the vertical.
struct LineGeometry {
  Span h_single, h_upper, h_lower;
  Span v_single, v_left, v_right;
};

std::optional<LineGeometry> MeasureLines(const std::array<Choice, 256>& font, std::string& error) {
  const auto hs = Runs(Column(font[196].rows, 0));
  const auto hd = Runs(Column(font[205].rows, 0));
  const auto vs = Runs(Row(font[179].rows, 0));
  const auto vd = Runs(Row(font[186].rows, 0));
  if (hs.size() != 1 || hd.size() != 2 || vs.size() != 1 || vd.size() != 2) {
    error = "the plain frame lines 179, 186, 196, 205 of the " + std::to_string(font[196].rows.size()) +
            "-row font are not one and two straight lines";
    return std::nullopt;
  }
  return LineGeometry{hs[0], hd[0], hd[1], vs[0], vd[0], vd[1]};
}

// What an arm's edge must look like: the runs its lines leave on the cell's border.
std::vector<Span> EdgeOf(const LineGeometry& lines, int arm, int type) {
  const bool horizontal = arm == kLeft || arm == kRight;
  if (type == 0) return {};
  if (type == 1) return {horizontal ? lines.h_single : lines.v_single};
  return horizontal ? std::vector<Span>{lines.h_upper, lines.h_lower} : std::vector<Span>{lines.v_left, lines.v_right};
}

bool SameRuns(const std::vector<Span>& a, const std::vector<Span>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].first != b[i].first || a[i].last != b[i].last) return false;
  }
  return true;
}

bool Joins(const std::vector<uint8_t>& g, const LineGeometry& lines, const BoxArms& arms) {
  const int h = static_cast<int>(g.size());
  return SameRuns(Runs(Row(g, 0)), EdgeOf(lines, kUp, arms.arm[kUp])) &&
         SameRuns(Runs(Row(g, h - 1)), EdgeOf(lines, kDown, arms.arm[kDown])) &&
         SameRuns(Runs(Column(g, 0)), EdgeOf(lines, kLeft, arms.arm[kLeft])) &&
         SameRuns(Runs(Column(g, 7)), EdgeOf(lines, kRight, arms.arm[kRight]));
}

// Draws a frame character from its arms. Each line of an arm runs from the cell's edge to the
// lines across its path: through them when one of the two is single and the arm goes on beyond,
// to the nearer line where the crossing structure goes on on that line's side, else to the far one.
std::vector<uint8_t> DrawFrameCharacter(const LineGeometry& lines, const BoxArms& arms, int height) {
  std::vector<uint8_t> g(height, 0);
  auto fill = [&](int x0, int x1, int y0, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) g[y] = static_cast<uint8_t>(g[y] | (0x80 >> x));
    }
  };
  for (int arm = 0; arm < 4; ++arm) {
    const int type = arms.arm[arm];
    if (type == 0) continue;
    const bool horizontal = arm == kLeft || arm == kRight;
    const int opposite = arm ^ 1;
    const int cross_a = horizontal ? kUp : kLeft;     // the crossing arms, in the order of
    const int cross_b = horizontal ? kDown : kRight;  // the arm's two lines (upper/left first)
    const int cross_type = std::max(arms.arm[cross_a], arms.arm[cross_b]);
    const bool through = arms.arm[cross_a] != 0 && arms.arm[cross_b] != 0;
    const int extent = horizontal ? 8 : height;
    const int edge = (arm == kRight || arm == kDown) ? extent - 1 : 0;
    const int far_edge = extent - 1 - edge;
    // The crossing lines, nearest to this arm's edge first.
    std::vector<Span> crossing;
    if (cross_type == 1) {
      crossing = {horizontal ? lines.v_single : lines.h_single};
    } else if (cross_type == 2) {
      crossing =
          horizontal ? std::vector<Span>{lines.v_left, lines.v_right} : std::vector<Span>{lines.h_upper, lines.h_lower};
      if (edge != 0) std::swap(crossing[0], crossing[1]);
    }
    auto far_side = [&](const Span& s) { return edge == 0 ? s.last : s.first; };
    std::vector<std::pair<Span, int>> own;  // each line of the arm with its side
    if (type == 1) {
      own.push_back({horizontal ? lines.h_single : lines.v_single, -1});
    } else {
      own.push_back({horizontal ? lines.h_upper : lines.v_left, cross_a});
      own.push_back({horizontal ? lines.h_lower : lines.v_right, cross_b});
    }
    for (const auto& [span, side] : own) {
      int stop = far_edge;
      const bool crosses = arms.arm[opposite] != 0 && (type == 1 || cross_type == 1);
      if (cross_type == 1 && !crosses) {
        stop = far_side(crossing[0]);
      } else if (cross_type == 2 && !crosses) {
        const bool near = type == 1 ? through : arms.arm[side] != 0;
        stop = far_side(near ? crossing[0] : crossing[1]);
      }
      if (horizontal) {
        fill(edge, stop, span.first, span.last);
      } else {
        fill(span.first, span.last, edge, stop);
      }
    }
  }
  return g;
}

bool JoinFrames(std::array<Choice, 256>& font, const std::vector<ConsoleFont>& fonts, int height,
                const std::array<CodeMeaning, 256>& set, std::string& error) {
  const auto lines = MeasureLines(font, error);
  if (!lines) return false;
  for (int code = 179; code <= 218; ++code) {
    const BoxArms arms = ArmsOf(code);
    if (Joins(font[code].rows, *lines, arms)) continue;
    // Another font may have one that fits; else draw it.
    bool found = false;
    for (const ConsoleFont& other : fonts) {
      if (other.height != height) continue;
      for (size_t g = 0; g < other.meanings.size() && !found; ++g) {
        for (char32_t ch : other.meanings[g]) {
          if (ch == set[code].first && Joins(other.glyphs[g], *lines, arms)) {
            font[code].rows = other.glyphs[g];
            font[code].source = Source::Borrowed;
            font[code].from = other.name;
            found = true;
            break;
          }
        }
      }
    }
    if (found) continue;
    font[code].rows = DrawFrameCharacter(*lines, arms, height);
    font[code].source = Source::Joined;
    font[code].from.clear();
    if (!Joins(font[code].rows, *lines, arms)) {
      error = "cannot draw frame character " + std::to_string(code);
      return false;
    }
  }
  return true;
}

void WriteTable(std::ostream& out, const char* name, int height, const std::array<Choice, 256>& font) {
  out << "const uint8_t " << name << "[256 * " << height << "] = {\n";
  for (int code = 0; code < 256; ++code) {
    out << "    ";
    for (int r = 0; r < height; ++r) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X,", font[code].rows[r]);
      out << hex;
    }
    out << "  // " << code << "\n";
  }
  out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  // --report lists where every glyph came from, for whoever checks the fonts by eye.
  const bool report = argc > 1 && std::string(argv[1]) == "--report";
  if (report) --argc, ++argv;
  if (argc < 3) {
    std::cerr << "usage: fontgen [--report] OUTPUT.cpp FONT.psf.gz...\n";
    return 2;
  }
  std::vector<ConsoleFont> fonts;
  for (int i = 2; i < argc; ++i) {
    std::string error;
    auto font = LoadConsoleFont(argv[i], error);
    if (!font) {
      std::cerr << "fontgen: " << error << "\n" << kPackageHint << "\n";
      return 1;
    }
    fonts.push_back(std::move(*font));
  }

  const auto set = PcCharacterSet();
  std::array<Choice, 256> f16, f14, f8;
  std::string error;
  if (!BuildFont(fonts, 16, set, nullptr, 0, f16, error) ||
      !BuildFont(fonts, 14, set, &f16, BestWindowForFourteen(fonts, set), f14, error) ||
      !BuildFont(fonts, 8, set, nullptr, 0, f8, error)) {
    std::cerr << "fontgen: " << error << "\n" << kPackageHint << "\n";
    return 1;
  }

  if (report) {
    const char* kinds[] = {"own", "borrowed", "from 16 rows", "drawn", "blank", "redrawn to join"};
    for (const auto* font : {&f8, &f14, &f16}) {
      for (int code = 0; code < 256; ++code) {
        const Choice& c = (*font)[code];
        std::cout << c.rows.size() << " " << code << " " << kinds[static_cast<int>(c.source)] << " " << c.from << "\n";
      }
    }
  }

  std::ostringstream text;
  text << "// Generated by tools/fontgen from the Linux console fonts; do not edit.\n"
       << "#include \"platform/fonts.h\"\n\nnamespace korvane {\n\n";
  WriteTable(text, "kFont8x8", 8, f8);
  WriteTable(text, "kFont8x14", 14, f14);
  WriteTable(text, "kFont8x16", 16, f16);
  text << "}  // namespace korvane\n";

  // Write beside the target and rename, so an interrupted build never leaves half a table.
  const std::string output = argv[1];
  const std::string temporary = output + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text.str();
    if (!file.flush()) {
      std::cerr << "fontgen: cannot write " << temporary << "\n";
      return 1;
    }
  }
  // std::filesystem::rename replaces the old table on every system (the C library's rename
  // does not on Windows).
  std::error_code renamed;
  std::filesystem::rename(temporary, output, renamed);
  if (renamed) {
    std::cerr << "fontgen: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
