#include "viewers/image/zoomsteps.h"

#include <cmath>

namespace ZoomSteps {

int FindZoomStep(bool in, float scale) {
    if (in) {
        for (int step = 0; step <= Last; ++step) {
            if (Scales[step] > scale)
                return step;
        }
    } else {
        for (int step = Last; step >= 0; --step) {
            if (Scales[step] < scale)
                return step;
        }
    }
    return -1;
}

int nextStep(int step, bool in) {
    if (in)
        return step < Last ? step + 1 : step;
    return step > 0 ? step - 1 : step;
}

QString percentText(float scale) {
    return QString::number(std::lround(scale * 100.0f)) + "%";
}

} // namespace ZoomSteps
