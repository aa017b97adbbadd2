#include "internal/term/srgb.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "internal/term/color.hpp"

namespace term {
namespace {

// The formulas over the C maths library that the tables and the cube root stand in for.
double libmLinearize(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double libmDelinearize(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }
int libmToByte(double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// BlendLuv as it was written over pow and cbrt: every colour the program draws
// must come out the same to the byte.
struct Luv {
  double l, u, v;
};
constexpr double kWhite[3] = {0.95047, 1.00000, 1.08883};

void xyzToUv(double x, double y, double z, double& u, double& v) {
  const double denom = x + 15.0 * y + 3.0 * z;
  u = denom == 0.0 ? 0.0 : 4.0 * x / denom;
  v = denom == 0.0 ? 0.0 : 9.0 * y / denom;
}

Luv libmToLuv(Rgb c) {
  const double r = libmLinearize(c.r / 255.0), g = libmLinearize(c.g / 255.0), b = libmLinearize(c.b / 255.0);
  const double x = 0.41239079926595948 * r + 0.35758433938387796 * g + 0.18048078840183429 * b;
  const double y = 0.21263900587151036 * r + 0.71516867876775593 * g + 0.072192315360733715 * b;
  const double z = 0.019330818715591851 * r + 0.11919477979462599 * g + 0.95053215224966058 * b;
  Luv out{};
  const double yr = y / kWhite[1];
  out.l = yr <= 6.0 / 29.0 * 6.0 / 29.0 * 6.0 / 29.0 ? yr * 29.0 / 3.0 * 29.0 / 3.0 * 29.0 / 3.0 / 100.0
                                                      : 1.16 * std::cbrt(yr) - 0.16;
  double ubis = 0, vbis = 0, un = 0, vn = 0;
  xyzToUv(x, y, z, ubis, vbis);
  xyzToUv(kWhite[0], kWhite[1], kWhite[2], un, vn);
  out.u = 13.0 * out.l * (ubis - un);
  out.v = 13.0 * out.l * (vbis - vn);
  return out;
}

Rgb libmFromLuv(Luv c) {
  double y = 0;
  if (c.l <= 0.08) {
    y = kWhite[1] * c.l * 100.0 * 3.0 / 29.0 * 3.0 / 29.0 * 3.0 / 29.0;
  } else {
    const double t = (c.l + 0.16) / 1.16;
    y = kWhite[1] * t * t * t;
  }
  double un = 0, vn = 0;
  xyzToUv(kWhite[0], kWhite[1], kWhite[2], un, vn);
  double x = 0, z = 0;
  if (c.l != 0.0) {
    const double ubis = c.u / (13.0 * c.l) + un;
    const double vbis = c.v / (13.0 * c.l) + vn;
    x = y * 9.0 * ubis / (4.0 * vbis);
    z = y * (12.0 - 3.0 * ubis - 20.0 * vbis) / (4.0 * vbis);
  } else {
    y = 0;
  }
  const double r = 3.2409699419045214 * x - 1.5373831775700935 * y - 0.49861076029300328 * z;
  const double g = -0.96924363628087983 * x + 1.8759675015077207 * y + 0.041555057407175613 * z;
  const double b = 0.055630079696993609 * x - 0.20397695888897657 * y + 1.0569715142428786 * z;
  return Rgb{libmToByte(libmDelinearize(r)), libmToByte(libmDelinearize(g)), libmToByte(libmDelinearize(b))};
}

Rgb libmBlend(Rgb a, Rgb b, double t) {
  const Luv la = libmToLuv(a), lb = libmToLuv(b);
  return libmFromLuv(Luv{la.l + t * (lb.l - la.l), la.u + t * (lb.u - la.u), la.v + t * (lb.v - la.v)});
}

std::string describe(Rgb a, Rgb b, double t) { return HexColor(a) + " to " + HexColor(b) + " at " + std::to_string(t); }

TEST(Srgb, EveryByteLinearizesAsPowDoes) {
  for (int byte = 0; byte < 256; ++byte) EXPECT_EQ(LinearizeByte(byte), libmLinearize(byte / 255.0)) << byte;
}

// Each byte's step, found over the C library's pow, is the table's: the tables
// were made over glibc's pow; another library's pow (mingw's, under wine) may
// step a unit of the last place aside, which the sampled values below never meet.
TEST(Srgb, ByteStepsFallWhereThePowFormulasStep) {
  const auto aside = [](double v, double towards) { return std::nextafter(std::nextafter(v, towards), towards); };
  for (int byte = 1; byte < 256; ++byte) {
    double low = 0.0, high = 1.0;  // byte(low) < byte <= byte(high)
    for (int i = 0; i < 200 && std::nextafter(low, high) < high; ++i) {
      const double mid = low + (high - low) / 2;
      (libmToByte(libmDelinearize(mid)) >= byte ? high : low) = mid;
    }
    EXPECT_EQ(DelinearizeToByte(aside(high, 1.0)), byte) << high;
    EXPECT_EQ(DelinearizeToByte(aside(std::nextafter(high, 0.0), 0.0)), byte - 1) << high;
  }
}

TEST(Srgb, LinearValuesGiveThePowFormulasBytes) {
  const double edges[] = {-1.0, -0.0, 0.0, 1e-300, 0.0031308, 0.5, 1.0, 1.0000000001, 7.0,
                          std::numeric_limits<double>::infinity()};
  for (double v : edges) EXPECT_EQ(DelinearizeToByte(v), libmToByte(libmDelinearize(v))) << v;
  EXPECT_EQ(DelinearizeToByte(std::numeric_limits<double>::quiet_NaN()), 0);
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> linear(-0.05, 1.05);
  for (int i = 0; i < 1000000; ++i) {
    const double v = linear(random);
    ASSERT_EQ(DelinearizeToByte(v), libmToByte(libmDelinearize(v))) << v;
  }
}

// cbrt itself is a few units of the last place from the true root, and so may
// differ from this one by as much: the blends below show that the bytes do not.
TEST(Srgb, CubeRootIsWithinAFewUnitsOfTheLastPlaceOfCbrt) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-30.0, 30.0);
  for (int i = 0; i < 200000; ++i) {
    const double v = std::pow(2.0, exponent(random));
    const double expected = std::cbrt(v);
    ASSERT_LE(std::fabs(CubeRoot(v) - expected), 4.0 * (std::nextafter(expected, 1e308) - expected)) << v;
  }
  EXPECT_EQ(CubeRoot(1.0), 1.0);
  EXPECT_EQ(CubeRoot(8.0), 2.0);
  EXPECT_EQ(CubeRoot(0.125), 0.5);
}

// The progress bar's gradient at every width a terminal may give it, the
// styles' colours with themselves, and a million blends of random colours.
TEST(Srgb, BlendsMatchThePowAndCbrtFormulasToTheByte) {
  const Rgb gradientFrom{0x00, 0xe8, 0xca}, gradientTo{0x00, 0x4f, 0x8e};
  for (int filled = 2; filled <= 1000; ++filled) {
    for (int i = 0; i < filled; ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(filled - 1);
      ASSERT_EQ(BlendLuv(gradientFrom, gradientTo, t), libmBlend(gradientFrom, gradientTo, t))
          << describe(gradientFrom, gradientTo, t);
    }
  }
  const Rgb styles[] = {gradientFrom, gradientTo, {0x60, 0x60, 0x60}, {0x6b, 0x72, 0x80},
                        {0xd4, 0x08, 0x2a}, {0xf0, 0xf6, 0xfc}, {0, 0, 0}, {255, 255, 255}};
  for (Rgb a : styles) {
    for (Rgb b : styles) {
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) EXPECT_EQ(BlendLuv(a, b, t), libmBlend(a, b, t)) << describe(a, b, t);
    }
  }
  std::mt19937_64 random(42);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  for (int i = 0; i < 1000000; ++i) {
    const Rgb a{byte(random), byte(random), byte(random)}, b{byte(random), byte(random), byte(random)};
    const double t = share(random);
    ASSERT_EQ(BlendLuv(a, b, t), libmBlend(a, b, t)) << describe(a, b, t);
  }
}

}  // namespace
}  // namespace term
