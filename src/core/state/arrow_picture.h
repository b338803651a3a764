// The two arrow pictures of the legend button Bt_status (image/str_up.bmp and
// image/str_down.bmp), drawn by the station itself as 24-bit Windows bitmaps.
#pragma once

#include <cstdint>
#include <vector>

#include "core/common/rgb.h"

namespace darvent {

enum class ArrowDirection { Up, Down };

struct ArrowStyle {
    int width = 32;
    int height = 20;
    Rgb background{79, 79, 79};
    Rgb arrow{0, 255, 0};
};

// The pixel at (x, y), y counted from the top.
Rgb arrowPixel(ArrowDirection direction, const ArrowStyle& style, int x, int y);
// The whole picture as a BMP file.
std::vector<std::uint8_t> arrowPictureBmp(ArrowDirection direction, const ArrowStyle& style = {});

} // namespace darvent
