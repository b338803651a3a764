/*
 * Draws an arrow by asking arrowPixel() for the colour of each point and wraps the result as a BMP
 * file in memory. Bytes are appended in file order, so the sequence of put calls is itself the
 * file layout: a 14-byte file header, a 40-byte info header, then the padded rows.
 */
#include "core/state/arrow_picture.h"

#include <cstdlib>

namespace darvent {

namespace {

// Low byte first, as BMP requires; bits above the lower 16 are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

Rgb arrowPixel(ArrowDirection direction, const ArrowStyle& style, int x, int y)
{
    // A filled triangle: its point a quarter of the height from one edge, its base a
    // quarter from the other, as wide as the picture is high.
    const int top = style.height / 4;
    const int bottom = style.height - 1 - style.height / 4;
    const int rows = bottom - top;
    // Rows are counted from the point: at height 20, top is 5 and bottom 14, so an Up arrow has 0
    // at y = 5 and 9 at y = 14.
    const int fromPoint = direction == ArrowDirection::Up ? y - top : bottom - y;
    if (fromPoint < 0 || fromPoint > rows)
        return style.background;
    const int halfWidth = rows > 0 ? fromPoint * (style.height / 2) / rows : 0;
    const int centre = style.width / 2;
    return std::abs(x - centre) <= halfWidth ? style.arrow : style.background;
}

std::vector<std::uint8_t> arrowPictureBmp(ArrowDirection direction, const ArrowStyle& style)
{
    const auto width = static_cast<std::uint32_t>(style.width);
    const auto height = static_cast<std::uint32_t>(style.height);
    // Each row is rounded up to a multiple of four bytes: width 33 needs 99 and takes 100.
    const std::uint32_t stride = (width * 3 + 3) & ~3u;
    const std::uint32_t pixels = stride * height;
    const std::uint32_t offset = 14 + 40;

    std::vector<std::uint8_t> out;
    out.reserve(offset + pixels);
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + pixels);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, width);
    put32(out, height); // positive: rows from the bottom up
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // no compression
    put32(out, pixels);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = style.height - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        for (int x = 0; x < style.width; ++x) {
            const Rgb c = arrowPixel(direction, style, x, y);
            // BMP stores blue first.
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
            written += 3;
        }
        for (; written < stride; ++written)
            out.push_back(0);
    }
    return out;
}

} // namespace darvent
