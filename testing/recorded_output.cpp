/*
 * Reads back what a run produced and measures it against expectations. Pictures are loaded as RGBA
 * bytes and compared pixel by pixel; raw stereo recordings are cut down to their left channel,
 * which is then searched for a given pitch. The functions share no state, so each result is simply
 * passed on to the next step.
 */
#include "testing/recorded_output.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

namespace testsupport {

bool ReadRgbaPng(const std::string& path, RgbaPicture& picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Must be set before the size is computed and the read finished: PNG_IMAGE_SIZE depends on it,
    // and libpng converts the file's own format to it.
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

std::size_t DifferingPixels(const RgbaPicture& a, const RgbaPicture& b, int channelTolerance) {
    const std::size_t size = std::min(a.rgba.size(), b.rgba.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        // Alpha is left out, and the break counts a pixel once however many channels differ. With
        // a tolerance of 16, a difference of 16 passes and 17 counts.
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]}) > channelTolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

std::vector<std::int16_t> ReadLeftChannel(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> left;
    left.reserve(bytes.size() / 4);
    // A frame is 4 bytes, the left sample first with its low byte leading. An incomplete last
    // frame is dropped, so 10 bytes give 2 samples; an unreadable file gives none.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                 (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    return left;
}

double LoudestToneAt(const std::vector<std::int16_t>& samples, double sampleRate, double hertz) {
    const std::size_t window = static_cast<std::size_t>(sampleRate / 10);
    double loudest = 0;
    // Windows of a tenth of a second overlap by half, at 44100 Hz 4410 samples every 2205, so a
    // short tone is not diluted by silence around it. Fewer samples than one window give 0.
    for (std::size_t start = 0; window > 0 && start + window <= samples.size(); start += window / 2) {
        double re = 0;
        double im = 0;
        for (std::size_t i = 0; i < window; ++i) {
            const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / sampleRate;
            re += samples[start + i] * std::cos(phase);
            im += samples[start + i] * std::sin(phase);
        }
        // Using both cosine and sine makes the result independent of the tone's phase. The scaling
        // turns the sum into an amplitude, so a full-scale sine at this pitch gives about 1.0.
        loudest = std::max(loudest, 2 * std::hypot(re, im) / static_cast<double>(window) / 32767.0);
    }
    return loudest;
}

}  // namespace testsupport
