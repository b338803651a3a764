// The level meter under the playlist: bar and peak-mark heights kept between frames, how a
// frame of 128 magnitudes moves them, the shapes that draw one frame on the 295 x 49
// surface, and the "hh:mm:ss " text of the play-time labels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/audio/audio_backend.h"
#include "core/common/rgb.h"

namespace darvent {

inline constexpr int kMeterBars = 128;
inline constexpr int kMeterWidth = 295;
inline constexpr int kMeterHeight = 49;
inline constexpr int kMeterXOffset = 0;
inline constexpr int kMeterYOffset = -5;

namespace meter_colors {
inline constexpr Rgb kSurface{77, 77, 77};
inline constexpr Rgb kSurfaceOutline = colors::kBlack;
inline constexpr Rgb kPeak = colors::kYellow;
inline constexpr Rgb kBarOutline = colors::kGrey;
inline constexpr Rgb kBarFill = colors::kBlack;
} // namespace meter_colors

// Heights in pixels above the baseline; a sinking bar may dip below it for one frame.
struct MeterFrame {
    std::array<int, kMeterBars> peak{};
    std::array<int, kMeterBars> bar{};
    friend bool operator==(const MeterFrame&, const MeterFrame&) = default;
};

// |magnitude| x 500, truncated, at most the surface height.
int meterLevel(float magnitude);

// One frame: a level at or above the kept height lifts it at once; below it the peak mark
// sinks 1 pixel and the bar 3 pixels per frame.
MeterFrame nextMeterFrame(const MeterFrame& previous, const Spectrum& magnitudes);

// What one frame paints, in painting order. Rectangles follow the window-system rule: the
// outline covers left ... right - 1 and top ... bottom - 1 (corners given in any order);
// lines cover x1 ... x2 - 1 on row y1.
struct MeterShape {
    enum class Kind { Rect, Line };
    Kind kind = Kind::Rect;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    Rgb pen;
    Rgb fill;
    friend bool operator==(const MeterShape&, const MeterShape&) = default;
};

std::vector<MeterShape> meterShapes(const MeterFrame& frame, int xOffset = kMeterXOffset, int yOffset = kMeterYOffset);

// Seconds as a time of day "hh:mm:ss " (fraction dropped, 24 hours wrap to 00), with the
// trailing space the labels carry. Negative or unknown times read as zero.
std::string formatPlayTime(double seconds);

} // namespace darvent
