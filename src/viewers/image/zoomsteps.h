#pragma once

#include <QString>
#include <array>

// The twenty display scales the zoom buttons step through.
namespace ZoomSteps {

inline constexpr std::array<float, 20> Scales{0.02f, 0.05f, 0.07f, 0.1f,  0.15f, 0.2f, 0.3f,
                                              0.5f,  0.7f,  1.0f,  1.2f,  1.5f,  2.0f, 3.0f,
                                              5.0f,  7.0f,  10.0f, 20.0f, 30.0f, 50.0f};
inline constexpr int Last = static_cast<int>(Scales.size()) - 1;

// The step to go to from a scale set by loading: zooming in, the first scale above it;
// zooming out, the last scale below it; -1 when there is none.
int FindZoomStep(bool in, float scale);

// The next step from a step of the table; the ends stay where they are.
int nextStep(int step, bool in);

// The scale as status text: the percentage rounded to a whole number, then "%".
QString percentText(float scale);

} // namespace ZoomSteps
