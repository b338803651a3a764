// The arrow pictures of the legend button: a valid 24-bit bitmap, rows stored bottom up,
// the up arrow pointing up and the down arrow its mirror image.
#include <gtest/gtest.h>

#include "core/state/arrow_picture.h"

namespace darvent {
namespace {

// Checks the bitmap that arrowPictureBmp builds by decoding it byte by byte and comparing it with
// arrowPixel, which gives the colour of a pixel directly. read32 assembles a little-endian number
// from four bytes, and filePixel uses it to find a pixel from the header's own offset, width and
// height. The arrow's shape is then tested on arrowPixel alone.
std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The top byte is made unsigned first, because 0x80 or more shifted by 24 as an int would
    // reach the sign bit. The caller must leave four readable bytes from `at`.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The pixel at (x, y from the top) as the file stores it.
Rgb filePixel(const std::vector<std::uint8_t>& bmp, int x, int y)
{
    const auto width = read32(bmp, 18);
    const auto height = read32(bmp, 22);
    // Rows are padded to a multiple of four bytes: 7 pixels take 21 bytes and are stored in 24.
    const std::uint32_t stride = (width * 3 + 3) & ~3u;
    // The last stored row is the top one. In a 7 by 9 picture, y = 0 starts at 54 + 24 * 8 = 246.
    const std::size_t at =
        read32(bmp, 10) + stride * (height - 1 - static_cast<std::uint32_t>(y)) + 3 * static_cast<std::uint32_t>(x);
    // The file stores blue, green, red, so the bytes are taken in reverse.
    return Rgb{bmp[at + 2], bmp[at + 1], bmp[at]};
}

TEST(ArrowPicture, BitmapHeaderAndPaddedRows)
{
    // A width of 7 forces three padding bytes per row, and six different colour values expose
    // swapped channels. Its size must be 54 + 24 * 9 = 270.
    for (const ArrowStyle style : {ArrowStyle{}, ArrowStyle{7, 9, {1, 2, 3}, {4, 5, 6}}}) {
        const auto bmp = arrowPictureBmp(ArrowDirection::Up, style);
        const std::uint32_t stride = (static_cast<std::uint32_t>(style.width) * 3 + 3) & ~3u;
        ASSERT_EQ(bmp.size(), 54 + stride * static_cast<std::uint32_t>(style.height));
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(read32(bmp, 2), bmp.size());
        EXPECT_EQ(read32(bmp, 10), 54u);
        EXPECT_EQ(read32(bmp, 14), 40u);
        EXPECT_EQ(read32(bmp, 18), static_cast<std::uint32_t>(style.width));
        EXPECT_EQ(read32(bmp, 22), static_cast<std::uint32_t>(style.height));
        EXPECT_EQ(bmp[26] | (bmp[27] << 8), 1);
        EXPECT_EQ(bmp[28] | (bmp[29] << 8), 24);
        for (int y = 0; y < style.height; ++y)
            for (int x = 0; x < style.width; ++x)
                ASSERT_EQ(filePixel(bmp, x, y), arrowPixel(ArrowDirection::Up, style, x, y)) << x << "," << y;
    }
}

TEST(ArrowPicture, UpPointsUpAndDownIsItsMirror)
{
    const ArrowStyle style;
    int arrowTop = -1;
    int arrowBottom = -1;
    int widthAtTop = 0;
    int widthAtBottom = 0;
    for (int y = 0; y < style.height; ++y) {
        int lit = 0;
        for (int x = 0; x < style.width; ++x) {
            lit += arrowPixel(ArrowDirection::Up, style, x, y) == style.arrow;
            // Row y of the up arrow must equal row height - 1 - y of the down arrow, background
            // included.
            EXPECT_EQ(arrowPixel(ArrowDirection::Down, style, x, style.height - 1 - y),
                      arrowPixel(ArrowDirection::Up, style, x, y));
        }
        if (lit > 0) {
            if (arrowTop < 0) {
                arrowTop = y;
                widthAtTop = lit;
            }
            arrowBottom = y;
            widthAtBottom = lit;
        }
    }
    // Also fails if no row was lit, since arrowTop is then still -1. Together with the next check
    // it demands a free row above and below the arrow.
    ASSERT_GE(arrowTop, 1);
    EXPECT_LT(arrowBottom, style.height - 1);
    EXPECT_LT(widthAtTop, widthAtBottom);
    EXPECT_EQ(arrowPixel(ArrowDirection::Up, style, 0, 0), style.background);
}

} // namespace
} // namespace darvent
