#include "viewers/web/zoomsteps.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array Notches{0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                             1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
// The engine hands back factors that are not exactly the ones set.
constexpr double Tolerance = 0.001;

} // namespace

double nextZoomFactor(double factor, bool zoomIn) {
    if (zoomIn) {
        const auto above = std::find_if(Notches.begin(), Notches.end(), [factor](double notch) {
            return notch > factor + Tolerance;
        });
        return above != Notches.end() ? *above : Notches.back();
    }
    const auto below = std::find_if(Notches.rbegin(), Notches.rend(),
                                    [factor](double notch) { return notch < factor - Tolerance; });
    return below != Notches.rend() ? *below : Notches.front();
}
