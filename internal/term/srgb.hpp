#pragma once

// sRGB companding and the cube root of CIE lightness without the C maths
// library: the program then needs no libm at start. Each gives the same doubles
// (and so the same colour bytes) as the usual formulas over pow and cbrt,
// which srgb_test.cpp holds them to.
namespace term {

// The linear light of an sRGB byte (0-255): (v + 0.055) / 1.055 to the 2.4,
// or v / 12.92 near black, of v = byte / 255.
double LinearizeByte(int byte);
// The sRGB byte of a linear light value: 1.055 v^(1/2.4) - 0.055 (12.92 v near
// black), clamped to 0..1, times 255, rounded half up. Below 0 or NaN: 0.
int DelinearizeToByte(double linear);
// The cube root of a positive finite number.
double CubeRoot(double value);

}  // namespace term
