// Level meter maths: magnitude to level, how bars and peak marks rise and sink, the
// shapes of one frame, and the play-time text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/audio/level_meter.h"

namespace darvent {
namespace {

TEST(LevelMeter, MagnitudeToLevel)
{
    const struct {
        float magnitude;
        int level;
    } cases[] = {
        {0.0f, 0},
        {0.05f, 25},
        {-0.05f, 25},
        {0.0019f, 0},
        {0.0021f, 1},
        {0.0979f, 48},
        {0.0981f, 49},
        {0.2f, 49},
        {1.0f, 49},
        {1e30f, 49},
        {std::numeric_limits<float>::infinity(), 49},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(meterLevel(c.magnitude), c.level) << c.magnitude;
}

TEST(LevelMeter, FullBarSinksInSeventeenFramesAndFullPeakInFortyNine)
{
    Spectrum loud{};
    loud.fill(0.2f);
    MeterFrame frame = nextMeterFrame(MeterFrame{}, loud);
    EXPECT_EQ(frame.bar[0], 49);
    EXPECT_EQ(frame.peak[127], 49);

    const Spectrum silent{};
    int barFrames = 0;
    int peakFrames = 0;
    for (int n = 1; n <= 60; ++n) {
        frame = nextMeterFrame(frame, silent);
        if (barFrames == 0 && frame.bar[5] <= 0)
            barFrames = n;
        if (peakFrames == 0 && frame.peak[5] <= 0)
            peakFrames = n;
        if (n == 16) {
            EXPECT_EQ(frame.bar[5], 1);
        }
        if (n == 48) {
            EXPECT_EQ(frame.peak[5], 1);
        }
    }
    EXPECT_EQ(barFrames, 17);
    EXPECT_EQ(peakFrames, 49);
    // Settled: nothing moves any more.
    EXPECT_EQ(nextMeterFrame(frame, silent), frame);
    EXPECT_EQ(frame.bar[5], 0);
}

TEST(LevelMeter, LouderSoundLiftsAtOnceQuieterSoundSinksSlowly)
{
    Spectrum first{};
    first[0] = 0.041f; // 20
    first[1] = 0.041f;
    MeterFrame frame = nextMeterFrame(MeterFrame{}, first);
    Spectrum second{};
    second[0] = 0.061f; // 30: lifts
    second[1] = 0.021f; // 10: bar 20 -> 17, peak 20 -> 19
    frame = nextMeterFrame(frame, second);
    EXPECT_EQ(frame.bar[0], 30);
    EXPECT_EQ(frame.peak[0], 30);
    EXPECT_EQ(frame.bar[1], 17);
    EXPECT_EQ(frame.peak[1], 19);
    // A level equal to the kept height holds it.
    Spectrum third{};
    third[1] = 0.035f; // 17
    frame = nextMeterFrame(frame, third);
    EXPECT_EQ(frame.bar[1], 17);
    EXPECT_EQ(frame.peak[1], 18);
}

TEST(LevelMeter, FrameShapes)
{
    MeterFrame frame;
    frame.bar[2] = 10;
    frame.peak[2] = 20;
    const auto shapes = meterShapes(frame);
    ASSERT_EQ(shapes.size(), 1u + 2u * 128u);
    using Kind = MeterShape::Kind;
    EXPECT_EQ(shapes[0], (MeterShape{Kind::Rect, 0, 0, 295, 49, colors::kBlack, Rgb{77, 77, 77}}));
    // Bar 2: pitch 4, 3 pixels wide, baseline 5 above the bottom edge (49 - 5 = 44).
    EXPECT_EQ(shapes[5], (MeterShape{Kind::Line, 8, 24, 11, 24, colors::kYellow, colors::kYellow}));
    EXPECT_EQ(shapes[6], (MeterShape{Kind::Rect, 8, 34, 11, 44, colors::kGrey, colors::kBlack}));
    // Bar 0 at rest: the peak line lies on the baseline, the bar is empty.
    EXPECT_EQ(shapes[1], (MeterShape{Kind::Line, 0, 44, 3, 44, colors::kYellow, colors::kYellow}));
    EXPECT_EQ(shapes[2], (MeterShape{Kind::Rect, 0, 44, 3, 44, colors::kGrey, colors::kBlack}));
    // The last bar starts at x = 508, outside the 295-pixel surface.
    EXPECT_EQ(shapes[256].x1, 508);
}

TEST(LevelMeter, PlayTimeText)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "00:00:00 "},      {75.0, "00:01:15 "},   {9.8, "00:00:09 "},
        {3599.999, "00:59:59 "}, {3600.0, "01:00:00 "}, {86399.5, "23:59:59 "},
        {86405.0, "00:00:05 "},  {-1.0, "00:00:00 "},   {std::nan(""), "00:00:00 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPlayTime(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(formatPlayTime(1e300).size(), 9u); // absurd lengths still give a time of day
}

} // namespace
} // namespace darvent
