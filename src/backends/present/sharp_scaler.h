// The picture at the window's size, sharp: every game pixel enlarged by whole numbers with
// hard edges, then shrunk smoothly to the place it takes in the window, so each pixel keeps
// its size within a fraction. Done here rather than by the renderer so that every renderer
// (a GPU, SDL's software one) shows the very same pixels, and so that only the rows that
// changed are made again.
#pragma once

#include <cstdint>
#include <vector>

namespace korvane {

class SharpScaler {
 public:
  // The picture is source_w x source_h pixels, enlarged by factor_x, factor_y and then drawn
  // into w x h. Changing any of these makes the next Scale whole.
  void Configure(int source_w, int source_h, int factor_x, int factor_y, int w, int h);

  // Output rows first..end-1 ([0, 0): none).
  struct Rows {
    int first = 0, end = 0;
    bool Empty() const { return first >= end; }
  };
  // The output rows that `source` (0xFFRRGGBB, row by row) changes since the last Scale; all
  // of them when `whole`.
  Rows Changed(const std::vector<uint32_t>& source, bool whole) const;
  // Writes those rows of the picture: `out` is row rows.first, the next `out_pitch` pixels on.
  void Scale(const std::vector<uint32_t>& source, Rows rows, uint32_t* out, int out_pitch);

  int Width() const { return w_; }
  int Height() const { return h_; }

 private:
  // One output position along an axis: a blend of source pixels a and b, b's weight of 256.
  struct Tap {
    int a = 0, b = 0;
    uint32_t weight = 0;
  };
  static std::vector<Tap> Taps(int source, int factor, int out);
  void ScaleRow(const uint32_t* source_row, uint32_t* out) const;

  int source_w_ = 0, source_h_ = 0, factor_x_ = 1, factor_y_ = 1, w_ = 0, h_ = 0;
  std::vector<Tap> x_taps_, y_taps_;
  std::vector<uint32_t> previous_;   // the source as last scaled
  std::vector<uint32_t> wide_rows_;  // each source row at the output width
  bool configured_ = false;
};

}  // namespace korvane
