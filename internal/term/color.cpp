/*
 * Decides how much colour an output gets and turns colours into SGR parameters of that depth.
 * ForegroundParams reads a text as a hex colour or a palette index and reduces it to what the
 * profile can show. BlendLuv works apart from that: it takes both colours from sRGB through linear
 * light and XYZ to L*u*v*, interpolates there and converts back. The shared state is the chosen
 * profile, an atomic that overrides the cached detection of standard output.
 */
#include "internal/term/color.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "internal/term/srgb.hpp"

namespace term {
namespace {

// An unset variable and an empty one look the same to callers, so an empty NO_COLOR does not
// count. The view points into the environment and is valid only until that variable changes.
std::string_view env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// Lies outside the values of ColorProfile, so the atomic can hold either a profile or "nobody has
// chosen yet".
constexpr int kUnchosen = -1;
std::atomic<int> chosenProfile{kUnchosen};

// L runs from 0 to 1 here rather than 0 to 100, with u and v scaled alike, which is why the
// formulas below use 1.16, 0.16 and 0.08 for the usual 116, 16 and 8.
struct Luv {
  double l = 0, u = 0, v = 0;
};

// The D65 white point, as the usual colour libraries define it (their sRGB
// companding is in srgb.hpp).
constexpr double kWhite[3] = {0.95047, 1.00000, 1.08883};

void xyzToUv(double x, double y, double z, double& u, double& v) {
  double denom = x + 15.0 * y + 3.0 * z;
  // Black has x = y = z = 0. The zeros returned instead of NaN do no harm, since toLuv multiplies
  // them by an L of 0.
  if (denom == 0.0) {
    u = v = 0.0;
    return;
  }
  u = 4.0 * x / denom;
  v = 9.0 * y / denom;
}

Luv toLuv(Rgb c) {
  double r = LinearizeByte(c.r), g = LinearizeByte(c.g), b = LinearizeByte(c.b);
  double x = 0.41239079926595948 * r + 0.35758433938387796 * g + 0.18048078840183429 * b;
  double y = 0.21263900587151036 * r + 0.71516867876775593 * g + 0.072192315360733715 * b;
  double z = 0.019330818715591851 * r + 0.11919477979462599 * g + 0.95053215224966058 * b;
  Luv out;
  double yr = y / kWhite[1];
  // The limit is (6/29)³, about 0.008856; below it L is linear in Y. Both branches give 0.08 at
  // the limit, which is where fromLuv splits too, so the two functions must change together.
  if (yr <= 6.0 / 29.0 * 6.0 / 29.0 * 6.0 / 29.0) {
    out.l = yr * 29.0 / 3.0 * 29.0 / 3.0 * 29.0 / 3.0 / 100.0;
  } else {
    out.l = 1.16 * CubeRoot(yr) - 0.16;
  }
  double ubis = 0, vbis = 0, un = 0, vn = 0;
  xyzToUv(x, y, z, ubis, vbis);
  xyzToUv(kWhite[0], kWhite[1], kWhite[2], un, vn);
  out.u = 13.0 * out.l * (ubis - un);
  out.v = 13.0 * out.l * (vbis - vn);
  return out;
}

Rgb fromLuv(Luv c) {
  double y = 0;
  if (c.l <= 0.08) {
    y = kWhite[1] * c.l * 100.0 * 3.0 / 29.0 * 3.0 / 29.0 * 3.0 / 29.0;
  } else {
    double t = (c.l + 0.16) / 1.16;
    y = kWhite[1] * t * t * t;
  }
  double un = 0, vn = 0;
  xyzToUv(kWhite[0], kWhite[1], kWhite[2], un, vn);
  double x = 0, z = 0;
  // u and v were scaled by L, so undoing that divides by it; at L = 0 the colour is black whatever
  // u and v say.
  if (c.l != 0.0) {
    double ubis = c.u / (13.0 * c.l) + un;
    double vbis = c.v / (13.0 * c.l) + vn;
    x = y * 9.0 * ubis / (4.0 * vbis);
    z = y * (12.0 - 3.0 * ubis - 20.0 * vbis) / (4.0 * vbis);
  } else {
    y = 0;
  }
  double r = 3.2409699419045214 * x - 1.5373831775700935 * y - 0.49861076029300328 * z;
  double g = -0.96924363628087983 * x + 1.8759675015077207 * y + 0.041555057407175613 * z;
  double b = 0.055630079696993609 * x - 0.20397695888897657 * y + 1.0569715142428786 * z;
  return Rgb{DelinearizeToByte(r), DelinearizeToByte(g), DelinearizeToByte(b)};
}

// Plain RGB distance: it keeps the hue of saturated colours, which a
// perceptual distance trades for lightness and so turns dark blues grey.
int distance(Rgb a, Rgb b) {
  // Left squared, as callers only compare distances. The largest value for byte components is 3 *
  // 255² = 195075.
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// xterm's default base colours.
constexpr std::array<Rgb, 16> kBase = {{{0, 0, 0},       {205, 0, 0},     {0, 205, 0},     {205, 205, 0},
                                        {0, 0, 238},     {205, 0, 205},   {0, 205, 205},   {229, 229, 229},
                                        {127, 127, 127}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                        {92, 92, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}}};
constexpr std::array<int, 6> kCube = {0, 95, 135, 175, 215, 255};

// Gives the index of the nearest level in kCube for a value in 0–255. 48 and 115 are the midpoints
// of the first two gaps; after them the levels are 40 apart, so 154 gives 119 / 40 = 2 (135) and
// 155 gives 120 / 40 = 3 (175).
int cubeStep(int v) {
  if (v < 48) return 0;
  if (v < 115) return 1;
  return (v - 35) / 40;
}

std::optional<int> parseIndex(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12px" stops early and is refused.
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || value < 0) return std::nullopt;
  return value;
}

// 0–7 become 30–37 and the bright 8–15 become 90–97, so 12 gives 90 + 12 - 8 = 94.
std::string ansi16Params(int index) {
  return std::to_string(index < 8 ? 30 + index : 90 + index - 8);
}

}  // namespace

std::optional<Rgb> ParseHexColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    auto s = text.substr(1 + 2 * i, 2);
    auto [end, ec] = std::from_chars(s.data(), s.data() + 2, parts[i], 16);
    // A pair such as "5g" parses as 5 but stops after one character, which the end check catches.
    if (ec != std::errc{} || end != s.data() + 2) return std::nullopt;
  }
  return Rgb{parts[0], parts[1], parts[2]};
}

std::string HexColor(Rgb c) {
  // Seven characters and the terminator; the masks below keep each component to two digits so that
  // they fit.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r & 0xff, c.g & 0xff, c.b & 0xff);
  return buf;
}

Rgb PaletteColor(int index) {
  if (index < 16) return kBase[static_cast<std::size_t>(std::clamp(index, 0, 15))];
  if (index < 232) {
    // The rest is a three-digit number in base 6, red first: 208 gives 192, digits 5, 2, 0, and so
    // (255, 135, 0).
    int i = index - 16;
    return Rgb{kCube[static_cast<std::size_t>(i / 36)], kCube[static_cast<std::size_t>(i / 6 % 6)],
               kCube[static_cast<std::size_t>(i % 6)]};
  }
  int grey = 8 + 10 * (std::min(index, 255) - 232);
  return Rgb{grey, grey, grey};
}

int NearestAnsi256(Rgb c) {
  int cr = cubeStep(c.r), cg = cubeStep(c.g), cb = cubeStep(c.b);
  int cubeIndex = 16 + 36 * cr + 6 * cg + cb;
  int average = (c.r + c.g + c.b) / 3;
  // Ramp entry n has level 8 + 10n, and subtracting 3 rounds to the nearest: 12 gives entry 0, 13
  // gives entry 1. Without the cap an average of 243 would give 24, past the last entry.
  int greyIndex = average > 238 ? 23 : std::max(0, (average - 3) / 10);
  int dc = distance(c, PaletteColor(cubeIndex));
  int dg = distance(c, PaletteColor(232 + greyIndex));
  // The cube wins a tie. For (128, 128, 128) the cube offers 102 at level 135, distance 147, and
  // the ramp 244 at level 128, distance 0, so the grey is taken.
  return dc <= dg ? cubeIndex : 232 + greyIndex;
}

int NearestAnsi16(Rgb c) {
  int best = 0;
  int bestDistance = 0;
  for (int i = 0; i < 16; ++i) {
    int d = distance(c, kBase[static_cast<std::size_t>(i)]);
    if (i == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

std::string ForegroundParams(std::string_view color, ColorProfile profile) {
  if (profile == ColorProfile::NoColor || profile == ColorProfile::Monochrome) return {};
  if (auto rgb = ParseHexColor(color)) {
    switch (profile) {
      case ColorProfile::TrueColor:
        return "38;2;" + std::to_string(rgb->r) + ";" + std::to_string(rgb->g) + ";" + std::to_string(rgb->b);
      case ColorProfile::Ansi256:
        return "38;5;" + std::to_string(NearestAnsi256(*rgb));
      // Ansi16 is the one profile left here, as the two without colour returned at the top.
      default:
        return ansi16Params(NearestAnsi16(*rgb));
    }
  }
  auto index = parseIndex(color);
  if (!index || *index > 255) return {};
  // The first 16 keep their names so that the user's terminal theme decides the shade.
  if (*index < 16) return ansi16Params(*index);
  if (profile == ColorProfile::Ansi16) return ansi16Params(NearestAnsi16(PaletteColor(*index)));
  return "38;5;" + std::to_string(*index);
}

Rgb BlendLuv(Rgb a, Rgb b, double t) {
  Luv la = toLuv(a), lb = toLuv(b);
  return fromLuv(Luv{la.l + t * (lb.l - la.l), la.u + t * (lb.u - la.u), la.v + t * (lb.v - la.v)});
}

ColorProfile DetectColorProfile(int fd) { return ColorProfileOf(isatty(fd) != 0); }

// The order of the tests sets the precedence: a dumb terminal beats NO_COLOR, and both beat
// COLORTERM. COLORTERM comes before TERM, so "xterm-256color" with "truecolor" gives TrueColor.
ColorProfile ColorProfileOf(bool isTerminal) {
  if (!isTerminal) return ColorProfile::NoColor;
  std::string_view termName = env("TERM");
  if (termName == "dumb") return ColorProfile::NoColor;
  // NO_COLOR asks for no colour, not for no attributes: a cursor drawn in
  // reverse video must stay visible.
  if (!env("NO_COLOR").empty()) return ColorProfile::Monochrome;
  std::string_view colorTerm = env("COLORTERM");
  if (colorTerm == "truecolor" || colorTerm == "24bit") return ColorProfile::TrueColor;
  if (termName.find("256color") != std::string_view::npos) return ColorProfile::Ansi256;
  return ColorProfile::Ansi16;
}

ColorProfile OutputColorProfile() {
  // Read on each call, so a choice made after the detection was cached still takes effect. Relaxed
  // order suffices because no other data is published through the value.
  const int chosen = chosenProfile.load(std::memory_order_relaxed);
  if (chosen != kUnchosen) return static_cast<ColorProfile>(chosen);
  static const ColorProfile standardOutput = DetectColorProfile(STDOUT_FILENO);
  return standardOutput;
}

void UseOutputColorProfile(ColorProfile profile) {
  chosenProfile.store(static_cast<int>(profile), std::memory_order_relaxed);
}

}  // namespace term
