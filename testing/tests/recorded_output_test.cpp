#include "testing/recorded_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A pure tone is measured at its amplitude; a pitch 10 Hz away reads as
// silence, which is what tells the sample's music from its effect.
TEST(RecordedOutputTest, ToneIsMeasuredAtItsPitchOnly) {
    constexpr double kRate = 44100.0;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kRate / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(
            0.5 * 32767.0 * std::sin(2 * std::numbers::pi * 330.0 * static_cast<double>(i) / kRate)));
    EXPECT_NEAR(testsupport::LoudestToneAt(samples, kRate, 330.0), 0.5, 0.005);
    EXPECT_LT(testsupport::LoudestToneAt(samples, kRate, 340.0), 0.005);
    EXPECT_EQ(testsupport::LoudestToneAt({}, kRate, 330.0), 0.0);
}

// A pixel counts once however many of its channels differ; alpha is left out.
TEST(RecordedOutputTest, DifferingPixelsCountsColourBeyondTheTolerance) {
    testsupport::RgbaPicture a{3, 1, {10, 10, 10, 255, 10, 10, 10, 255, 10, 10, 10, 255}};
    testsupport::RgbaPicture b{3, 1, {26, 10, 10, 0, 27, 40, 90, 255, 10, 10, 10, 255}};
    EXPECT_EQ(testsupport::DifferingPixels(a, b, 16), 1u);
    EXPECT_EQ(testsupport::DifferingPixels(a, b, 15), 2u);
    EXPECT_EQ(testsupport::DifferingPixels(a, a, 0), 0u);
}

}  // namespace
