// ImageList1, the tab header icons: four 16 x 16 squares of one colour each; index 4 and
// any other index show no image.
#pragma once

#include <optional>

#include "core/common/rgb.h"

namespace darvent {

namespace image_list {
inline constexpr int kGreen = 0;
inline constexpr int kFault = 1;
inline constexpr int kBlue = 2;
inline constexpr int kYellow = 3;
inline constexpr int kNone = 4;
inline constexpr int kIconSize = 16;
} // namespace image_list

constexpr std::optional<Rgb> imageListColor(int index)
{
    switch (index) {
    case image_list::kGreen:
        return Rgb{0, 128, 0};
    case image_list::kFault:
        return Rgb{255, 0, 0};
    case image_list::kBlue:
        // Light enough to stand out on the grey of a tab (4.5 : 1 and more).
        return Rgb{150, 200, 255};
    case image_list::kYellow:
        return Rgb{255, 255, 0};
    default:
        return std::nullopt;
    }
}

} // namespace darvent
