/*
 * Scales a picture in two passes through tables of taps, one table per axis: source rows are first
 * widened to the output width, then pairs of widened rows are blended into output rows. Configure
 * builds the tables and must come first; Changed compares the source with the last one scaled and
 * names the output rows to redo; Scale makes them and remembers the source. Changed leaves that
 * memory alone, so asking twice gives the same answer until Scale runs.
 */
#include "backends/present/sharp_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace korvane {

namespace {

// (a * (256 - weight) + b * weight) / 256 for each of the three colour bytes, two at a time.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  if (weight == 0 || a == b) return a;
  const uint32_t keep = 256 - weight;
  // Red and blue share one multiplication because each has eight free bits above it. The weights
  // add up to 256, so a byte reaches at most 255 * 256 + 128 = 65408 and never carries into its
  // neighbour. The added 0x80 rounds to nearest.
  const uint32_t rb = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t g = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::Taps(int source, int factor, int out) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(out, 0)));
  const int64_t enlarged = static_cast<int64_t>(source) * factor;
  // Example: 2 source pixels, factor 2, 3 output pixels. u is 42, 384 and 725, so the taps are (0,
  // 0), (0, 1) with weight 128, and (1, 1): two hard pixels with an even blend between them.
  for (int i = 0; i < out; ++i) {
    // The middle of output pixel i in the enlarged picture, in 1/256 of its pixels, less half
    // a pixel: between which two enlarged pixels it falls, and how far.
    const int64_t u = ((2 * i + 1) * enlarged * 256) / (2 * static_cast<int64_t>(out)) - 128;
    // u is negative at the start when the output is larger than the enlarged picture; the first
    // pixel is then used unblended.
    const int64_t k = u < 0 ? 0 : u / 256;
    const uint32_t weight = u < 0 ? 0u : static_cast<uint32_t>(u % 256);
    const int64_t k1 = std::min(k + 1, enlarged - 1);
    Tap& t = taps[static_cast<size_t>(i)];
    t.a = static_cast<int>(std::min(k, enlarged - 1) / factor);
    t.b = static_cast<int>(k1 / factor);
    // Two enlarged pixels cut from the same source pixel have the same colour, so no blend is
    // needed, and a weight of 0 lets Scale copy the whole row.
    t.weight = t.a == t.b ? 0 : weight;
  }
  return taps;
}

void SharpScaler::Configure(int source_w, int source_h, int factor_x, int factor_y, int w, int h) {
  factor_x = std::max(1, factor_x);
  factor_y = std::max(1, factor_y);
  // Returning early keeps previous_, so calling this with the same values before each picture does
  // not force a whole redraw.
  if (configured_ && source_w == source_w_ && source_h == source_h_ && w == w_ && h == h_ && factor_x_ == factor_x &&
      factor_y_ == factor_y) {
    return;
  }
  source_w_ = source_w;
  source_h_ = source_h;
  factor_x_ = factor_x;
  factor_y_ = factor_y;
  w_ = w;
  h_ = h;
  x_taps_ = Taps(source_w, factor_x, w);
  y_taps_ = Taps(source_h, factor_y, h);
  wide_rows_.assign(static_cast<size_t>(std::max(source_h, 0)) * std::max(w, 0), 0);
  previous_.clear();  // the next picture is made whole
  configured_ = true;
}

SharpScaler::Rows SharpScaler::Changed(const std::vector<uint32_t>& source, bool whole) const {
  if (w_ <= 0 || h_ <= 0 || source.size() < static_cast<size_t>(source_w_) * source_h_) return {};
  if (whole || previous_.size() != source.size()) return {0, h_};
  int first_source = source_h_, last_source = -1;
  const size_t row_bytes = static_cast<size_t>(source_w_) * sizeof(uint32_t);
  for (int y = 0; y < source_h_; ++y) {
    const size_t at = static_cast<size_t>(y) * source_w_;
    if (std::memcmp(&source[at], &previous_[at], row_bytes) != 0) {
      first_source = std::min(first_source, y);
      last_source = y;
    }
  }
  if (last_source < 0) return {};
  // Starts inverted, so it stays Empty if no output row uses a changed source row. The result is a
  // single span: unchanged rows lying between two changed ones are made again too.
  Rows rows{h_, 0};
  for (int y = 0; y < h_; ++y) {
    const Tap& t = y_taps_[static_cast<size_t>(y)];
    if (t.b >= first_source && t.a <= last_source) {
      rows.first = std::min(rows.first, y);
      rows.end = y + 1;
    }
  }
  return rows;
}

void SharpScaler::ScaleRow(const uint32_t* source_row, uint32_t* out) const {
  for (int x = 0; x < w_; ++x) {
    const Tap& t = x_taps_[static_cast<size_t>(x)];
    out[x] = Blend(source_row[t.a], source_row[t.b], t.weight);
  }
}

void SharpScaler::Scale(const std::vector<uint32_t>& source, Rows rows, uint32_t* out, int out_pitch) {
  if (rows.Empty() || source.size() < static_cast<size_t>(source_w_) * source_h_) return;
  // The source rows these output rows are made from, at the output width.
  const int from = y_taps_[static_cast<size_t>(rows.first)].a;
  // Taps never step backwards along an axis, so the first row's a and the last row's b enclose
  // every source row needed.
  const int to = y_taps_[static_cast<size_t>(rows.end - 1)].b;
  for (int y = from; y <= to; ++y) {
    ScaleRow(&source[static_cast<size_t>(y) * source_w_], &wide_rows_[static_cast<size_t>(y) * w_]);
  }
  for (int y = rows.first; y < rows.end; ++y) {
    const Tap& t = y_taps_[static_cast<size_t>(y)];
    const uint32_t* a = &wide_rows_[static_cast<size_t>(t.a) * w_];
    const uint32_t* b = &wide_rows_[static_cast<size_t>(t.b) * w_];
    // The pitch counts pixels, not bytes, and out points at rows.first rather than at the top of
    // the picture.
    uint32_t* line = out + static_cast<std::ptrdiff_t>(y - rows.first) * out_pitch;
    if (t.weight == 0) {
      std::memcpy(line, a, static_cast<size_t>(w_) * sizeof(uint32_t));
    } else {
      for (int x = 0; x < w_; ++x) line[x] = Blend(a[x], b[x], t.weight);
    }
  }
  // The whole source is remembered although only `rows` were written, so `rows` must cover all
  // that Changed reported; a change left out would not be reported again.
  previous_ = source;
}

}  // namespace korvane
