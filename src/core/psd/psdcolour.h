#pragma once

namespace MyPSD {

// A converted colour; the channels may lie outside 0..255 until the caller clamps them.
struct RgbColour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Samples as stored in the file, with `bitsPerPixel` bits each (8 or 16).
RgbColour CmykToRgb(int c, int m, int y, int k, int bitsPerPixel);
RgbColour LabToRgb(int l, int a, int b, int bitsPerPixel);
// CIE XYZ with Y in 0..100 to sRGB, scaled by 256.
RgbColour XyzToRgb(double x, double y, double z);

} // namespace MyPSD
