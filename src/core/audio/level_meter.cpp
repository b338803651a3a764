/*
 * Turns spectrum magnitudes into pixel heights, moves the kept heights on by one frame and lists
 * the shapes that draw them. Nothing is stored here: the caller passes in the previous frame and
 * keeps the returned one, so the marks sink as fast as it calls.
 */
#include "core/audio/level_meter.h"

#include <cmath>
#include <cstdio>

namespace darvent {

int meterLevel(float magnitude)
{
    // A magnitude of 0.05 gives 25 pixels; 0.2 would give 100 and is held at 49.
    const double scaled = std::fabs(static_cast<double>(magnitude)) * 500.0;
    if (!(scaled < kMeterHeight)) // also catches NaN and infinities
        return std::isnan(scaled) ? 0 : kMeterHeight;
    return static_cast<int>(scaled);
}

MeterFrame nextMeterFrame(const MeterFrame& previous, const Spectrum& magnitudes)
{
    MeterFrame next;
    for (int i = 0; i < kMeterBars; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int level = meterLevel(magnitudes[k]);
        // With 20 kept and a level of 10, the peak goes to 19 and the bar to 17.
        next.peak[k] = level >= previous.peak[k] ? level : previous.peak[k] - 1;
        next.bar[k] = level >= previous.bar[k] ? level : previous.bar[k] - 3;
    }
    return next;
}

std::vector<MeterShape> meterShapes(const MeterFrame& frame, int xOffset, int yOffset)
{
    using Kind = MeterShape::Kind;
    std::vector<MeterShape> shapes;
    shapes.reserve(1 + 2 * kMeterBars);
    shapes.push_back(
        {Kind::Rect, 0, 0, kMeterWidth, kMeterHeight, meter_colors::kSurfaceOutline, meter_colors::kSurface});
    const int baseline = kMeterHeight + yOffset;
    for (int i = 0; i < kMeterBars; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int x = 4 * i + xOffset;
        const int peakY = baseline - frame.peak[k];
        shapes.push_back({Kind::Line, x, peakY, x + 3, peakY, meter_colors::kPeak, meter_colors::kPeak});
        shapes.push_back({Kind::Rect, x, baseline - frame.bar[k], x + 3, baseline, meter_colors::kBarOutline,
                          meter_colors::kBarFill});
    }
    return shapes;
}

std::string formatPlayTime(double seconds)
{
    const double day = 24.0 * 3600.0;
    // 90061.7 seconds becomes 90061, wraps to 3661 and reads 01:01:01. Wrapping before the
    // conversion also keeps huge values within int.
    const double wrapped = std::isfinite(seconds) && seconds > 0 ? std::fmod(std::floor(seconds), day) : 0.0;
    const auto whole = static_cast<int>(wrapped);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d ", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

} // namespace darvent
