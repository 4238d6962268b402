#include "shell/ZoomLadder.h"

#include <algorithm>
#include <array>

namespace pevrana {

namespace {

// Close together around 100, where the reader fine-tunes, wider apart towards the ends.
constexpr std::array<int, 14> ZoomSteps = {30, 50, 67, 80, 90, 100, 110, 120, 133, 150, 170, 200, 240, 300};

}  // namespace

int ZoomInFrom(int Percent) {
  const auto above = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), Percent);
  return above == ZoomSteps.end() ? ZoomSteps.back() : *above;
}

int ZoomOutFrom(int Percent) {
  const auto atOrAbove = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), Percent);
  return atOrAbove == ZoomSteps.begin() ? ZoomSteps.front() : *(atOrAbove - 1);
}

}  // namespace pevrana
