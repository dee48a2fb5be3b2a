#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reviewed reference pictures for the drawings that no CPU model can say
// (perspective quads and the like): PNG files in testing/golden/, made once
// by our own drawing code, looked at by eye and checked in. A test compares
// its read-back with one; when it does not match (or there is none yet) the
// read-back is written as NAME-ACTUAL.png in the build folder to be looked
// at, and copied over the reference once it has been reviewed.
namespace testsupport {

struct GoldenTolerance {
    // A pixel matches when each of its four channels is within this of the
    // reference.
    int channel = 2;
    // Pixels beyond that allowed, as a share of all (edge pixels whose
    // coverage a rasteriser may round the other way).
    double share = 0.0;
};

struct GoldenResult {
    bool matched = false;
    // What went wrong, for the test's message; empty on a match.
    std::string message;
    int differing = 0;  // pixels beyond the channel tolerance
    int worst = 0;      // the largest channel difference seen
};

// Compares pixels (four bytes each, blue, green, red, alpha, rows top first)
// with testing/golden/NAME.png under VELTORUN_SOURCE_DIR (else the working
// folder). On a mismatch writes NAME-ACTUAL.png into VELTORUN_BUILD_DIR
// (else build/).
GoldenResult CompareWithGolden(const std::string& name, int width, int height,
                               const std::vector<std::uint8_t>& bgra, GoldenTolerance tolerance);

// A PNG file's pixels as blue, green, red, alpha, rows top first; false when
// the file is missing or not a PNG.
bool ReadPNGFile(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& bgra);

// Writes pixels (blue, green, red, alpha, rows top first) as an 8-bit RGBA PNG.
bool WritePNGFile(const std::string& path, int width, int height, const std::vector<std::uint8_t>& bgra);

}  // namespace testsupport
