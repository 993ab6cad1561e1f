// sRGB, L*a*b*, CIEDE2000 and the simulation of the three dichromacies.
#include "colour_vision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane::vision {

namespace {

using Matrix = double[3][3];

// Machado et al. 2009, severity 1.0.
constexpr Matrix kProtanopia = {
    {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
// Each row of the three vision matrices sums to 1 within rounding, so a grey with r = g = b comes
// out unchanged. The negative entries can push a saturated colour outside 0..1, which is why
// Simulate clips its result.
constexpr Matrix kDeuteranopia = {
    {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
constexpr Matrix kTritanopia = {
    {1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};
// sRGB (D65) to XYZ, IEC 61966-2-1.
constexpr Matrix kToXyz = {
    {0.4124564, 0.3575761, 0.1804375}, {0.2126729, 0.7151522, 0.0721750}, {0.0193339, 0.1191920, 0.9503041}};

// Matrix times column vector, with no clipping. LabFromLinear uses it for XYZ too, and there r, g
// and b of the result hold X, Y and Z.
Linear Apply(const Matrix& m, Linear c) {
  return {m[0][0] * c.r + m[0][1] * c.g + m[0][2] * c.b, m[1][0] * c.r + m[1][1] * c.g + m[1][2] * c.b,
          m[2][0] * c.r + m[2][1] * c.g + m[2][2] * c.b};
}

// Undoes the sRGB curve for one channel of 0..255. Near black the curve is a straight line: 10
// gives 10 / 255 = 0.039, below the limit, and so 0.0030.
double ToLinear(int v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The inverse of ToLinear, rounded to the nearest step: 0.5 gives 188. Clamping first keeps
// negative values away from the power and the result within 0..255, so that RgbFromLinear can pack
// the channels without overlap.
int FromLinear(double c) {
  c = std::clamp(c, 0.0, 1.0);
  const double v = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(v * 255));
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }
double Degrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace

std::string_view VisionName(Vision v) {
  switch (v) {
    case Vision::Protanopia:
      return "protanopia";
    case Vision::Deuteranopia:
      return "deuteranopia";
    case Vision::Tritanopia:
      return "tritanopia";
    case Vision::Normal:
      break;
  }
  return "normal";
}

Linear LinearFromRgb(uint32_t rgb) {
  return {ToLinear(static_cast<int>((rgb >> 16) & 255)), ToLinear(static_cast<int>((rgb >> 8) & 255)),
          ToLinear(static_cast<int>(rgb & 255))};
}

uint32_t RgbFromLinear(Linear c) {
  return static_cast<uint32_t>(FromLinear(c.r) << 16 | FromLinear(c.g) << 8 | FromLinear(c.b));
}

Linear Simulate(Linear c, Vision v) {
  Linear s = c;
  switch (v) {
    case Vision::Protanopia:
      s = Apply(kProtanopia, c);
      break;
    case Vision::Deuteranopia:
      s = Apply(kDeuteranopia, c);
      break;
    case Vision::Tritanopia:
      s = Apply(kTritanopia, c);
      break;
    case Vision::Normal:
      break;
  }
  return {std::clamp(s.r, 0.0, 1.0), std::clamp(s.g, 0.0, 1.0), std::clamp(s.b, 0.0, 1.0)};
}

Lab LabFromLinear(Linear c) {
  const Linear xyz = Apply(kToXyz, c);
  // White goes through the same matrix, so (1, 1, 1) gives exactly 1 in all three ratios and hence
  // L = 100, a = b = 0.
  const Linear white = Apply(kToXyz, {1, 1, 1});
  auto f = [](double t) {
    constexpr double d = 6.0 / 29;
    // The cube root is too steep near zero, so a straight line replaces it below d cubed, about
    // 0.0089. Both branches give 6/29 at the join.
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29;
  };
  const double fx = f(xyz.r / white.r), fy = f(xyz.g / white.g), fz = f(xyz.b / white.b);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double Ciede2000(const Lab& x, const Lab& y) {
  const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
  const double c_mean7 = std::pow((c1 + c2) / 2, 7);
  // Stretches the a axis for dull colours: g is 0.5 at zero chroma and falls towards 0 as the mean
  // chroma grows.
  const double g = 0.5 * (1 - std::sqrt(c_mean7 / (c_mean7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
  const double c1p = std::hypot(a1, x.b), c2p = std::hypot(a2, y.b);
  // Hue angle in 0..360 degrees. An exact grey has no hue and gets 0, which the mean hue below
  // relies on.
  auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
  const double dl = y.l - x.l, dc = c2p - c1p;
  // The hue difference takes the short way round the circle: from 350 to 10 it is -340, then +20.
  // It stays 0 if either colour is grey.
  double dh = 0;
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(Radians(dh / 2));
  const double l_mean = (x.l + y.l) / 2, cp_mean = (c1p + c2p) / 2;
  // If one colour is grey its hue is 0, so the plain sum is the other colour's hue. Otherwise the
  // mean must lie on the short arc: 350 and 10 give 0, not 180.
  double h_mean = h1 + h2;
  if (c1p * c2p != 0) {
    if (std::abs(h1 - h2) <= 180)
      h_mean = (h1 + h2) / 2;
    else
      h_mean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(Radians(h_mean - 30)) + 0.24 * std::cos(Radians(2 * h_mean)) +
                   0.32 * std::cos(Radians(3 * h_mean + 6)) - 0.20 * std::cos(Radians(4 * h_mean - 63));
  // A bell curve around hue 275, in the blues. It feeds rt, which couples the chroma and hue
  // differences there and fades to almost nothing for other hues.
  const double d_theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
  const double cp7 = std::pow(cp_mean, 7);
  const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
  const double sc = 1 + 0.045 * cp_mean, sh = 1 + 0.015 * cp_mean * t;
  const double rt = -std::sin(Radians(2 * d_theta)) * rc;
  return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) + rt * (dc / sc) * (dH / sh));
}

double SeenDifference(uint32_t rgb1, uint32_t rgb2, Vision v) {
  return Ciede2000(LabFromLinear(Simulate(LinearFromRgb(rgb1), v)), LabFromLinear(Simulate(LinearFromRgb(rgb2), v)));
}

}  // namespace korvane::vision
