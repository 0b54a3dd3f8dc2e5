/*
 * Converts PSD colour samples to RGB. CMYK mixes each inverted ink with the black channel. Lab
 * goes through CIE XYZ with a D65 white point. XYZ becomes gamma-encoded sRGB scaled by 256, so a
 * channel can come out above 255 or below 0.
 */
#include "core/psd/psdcolour.h"

#include <cmath>

namespace MyPSD {

namespace {

double sampleRange(int bitsPerPixel) {
    // 2^bits: 256 for 8-bit samples, 65536 for 16-bit ones.
    return std::ldexp(1.0, bitsPerPixel);
}

int gammaCorrected(double v) {
    // This is the sRGB transfer curve, linear below 0.0031308 and a 1/2.4 power above it. A value
    // of 1.0 maps to 256, one past 255.
    const double corrected = v > 0.0031308 ? 1.055 * std::pow(v, 1 / 2.4) - 0.055 : 12.92 * v;
    return static_cast<int>(corrected * 256);
}

double labInverse(double f) {
    const double cube = f * f * f;
    // Inverts the Lab f function, using the linear segment when the cube falls below the
    // threshold.
    return cube > 0.008856 ? cube : (f - 16.0 / 116) / 7.787;
}

} // namespace

RgbColour CmykToRgb(int c, int m, int y, int k, int bitsPerPixel) {
    const double range = sampleRange(bitsPerPixel);
    // Stored inverted: the largest sample value means no ink. Dividing by 2^bits rather than
    // 2^bits - 1 keeps a trace of ink in white, which shows as 253.
    const double black = 1 - k / range;
    const auto channel = [&](int sample) {
        const double ink = 1 - sample / range;
        // With full black (k sample 0), black is 1, and every channel becomes floor(255 * 0 + 0.5)
        // = 0.
        return static_cast<int>(std::floor(255 * (1 - (ink * (1 - black) + black)) + 0.5));
    };
    return {channel(c), channel(m), channel(y)};
}

RgbColour LabToRgb(int l, int a, int b, int bitsPerPixel) {
    const double range = sampleRange(bitsPerPixel);
    // At 8 bits an L sample of 255 gives 255 / 2.56 = 99 after truncation. The a and b samples
    // 0..255 become -128..127.
    const int lightness = static_cast<int>(l / (range * 0.01));
    const int greenRed = static_cast<int>(a / (range / 256) - 128);
    const int blueYellow = static_cast<int>(b / (range / 256) - 128);

    // D65 white point.
    const double fy = (lightness + 16) / 116.0;
    const double fx = fy + greenRed * 0.002;
    const double fz = fy - blueYellow * 0.005;
    return XyzToRgb(95.047 * labInverse(fx), 100 * labInverse(fy), 108.883 * labInverse(fz));
}

RgbColour XyzToRgb(double x, double y, double z) {
    x *= 0.01;
    y *= 0.01;
    z *= 0.01;
    const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double b = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    return {gammaCorrected(r), gammaCorrected(g), gammaCorrected(b)};
}

} // namespace MyPSD
