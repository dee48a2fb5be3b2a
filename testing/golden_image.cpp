/*
 * Compares a drawn picture with a stored PNG pixel by pixel and tries to save the drawn one when
 * they do not match. CompareWithGolden checks the buffer's size, loads the reference, compares the
 * dimensions and then counts the pixels that are too far off. A missing reference takes the same
 * path as a mismatch, which is how a first picture is obtained. In memory the pixels are blue
 * first; the reader lets libpng convert them, while the writer swaps the channels itself.
 */
#include "testing/golden_image.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "testing/image_writers.h"

namespace testsupport {

namespace {

std::string Folder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset; otherwise the paths built from it would start at the root
    // folder.
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

bool ReadPNGFile(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& bgra) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    png_image image;
    // libpng requires a zeroed structure with the version filled in before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    // Must follow the begin call, which stores the file's own format here. The new value makes
    // libpng convert, and PNG_IMAGE_SIZE below depends on it.
    image.format = PNG_FORMAT_BGRA;
    // A reference picture is small; refuse anything that is not.
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        // The begin call allocated reader state, which has to be released when the read is not
        // finished.
        png_image_free(&image);
        return false;
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The outputs are set after the last possible failure, so a caller's values stay untouched
    // when false is returned.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    bgra = std::move(pixels);
    return true;
}

bool WritePNGFile(const std::string& path, int width, int height, const std::vector<std::uint8_t>& bgra) {
    if (width <= 0 || height <= 0 || bgra.size() != static_cast<std::size_t>(width) * height * 4)
        return false;
    Bytes rgba(bgra.size());
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        rgba[i + 0] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i + 0];
        rgba[i + 3] = bgra[i + 3];
    }
    const Bytes png = WritePNG(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
    if (png.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(file);
}

GoldenResult CompareWithGolden(const std::string& name, int width, int height,
                               const std::vector<std::uint8_t>& bgra, GoldenTolerance tolerance) {
    GoldenResult result;
    const std::string reference = Folder("VELTORUN_SOURCE_DIR", ".") + "/testing/golden/" + name + ".png";
    const std::string actual = Folder("VELTORUN_BUILD_DIR", "build") + "/" + name + "-ACTUAL.png";
    int goldenWidth = 0, goldenHeight = 0;
    std::vector<std::uint8_t> golden;
    // The loop below indexes both buffers by the reference's size, so a buffer of the wrong length
    // has to stop here. No picture is written in this case.
    if (bgra.size() != static_cast<std::size_t>(width) * height * 4) {
        result.message =
            "the picture handed in is not " + std::to_string(width) + " x " + std::to_string(height);
        return result;
    }
    if (!ReadPNGFile(reference, goldenWidth, goldenHeight, golden)) {
        result.message = "no readable reference " + reference;
    } else if (goldenWidth != width || goldenHeight != height) {
        result.message = reference + " is " + std::to_string(goldenWidth) + " x " +
                         std::to_string(goldenHeight) + ", the picture " + std::to_string(width) + " x " +
                         std::to_string(height);
    } else {
        // A pixel's difference is that of its worst channel: 20 against 24 in green with the rest
        // equal gives 4, which counts once under a tolerance of 2.
        for (std::size_t i = 0; i < golden.size(); i += 4) {
            int difference = 0;
            for (std::size_t c = 0; c < 4; ++c)
                difference = std::max(difference, std::abs(static_cast<int>(golden[i + c]) - bgra[i + c]));
            result.worst = std::max(result.worst, difference);
            if (difference > tolerance.channel)
                ++result.differing;
        }
        // The limit is inclusive: a share of 0.01 on 100 x 50 pixels lets 50 differ, and 51 fail.
        // A share of 0 allows none.
        const double allowed = tolerance.share * static_cast<double>(width) * height;
        result.matched = result.differing <= allowed;
        if (!result.matched)
            result.message = std::to_string(result.differing) + " pixels differ from " + reference +
                             " by more than " + std::to_string(tolerance.channel) + " (at most " +
                             std::to_string(static_cast<int>(allowed)) + " may; the largest difference is " +
                             std::to_string(result.worst) + ")";
    }
    if (!result.matched)
        result.message += WritePNGFile(actual, width, height, bgra) ? "; the read-back is in " + actual
                                                                    : "; writing " + actual + " failed";
    return result;
}

}  // namespace testsupport
