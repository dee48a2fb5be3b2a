/*
 * Builds WAV files in memory, and sample data to fill them. MakeTonePcm gives interleaved samples
 * that can be passed to BuildWav, which writes the chunks front to back and fills in the outer
 * size last. The two share no settings, so the caller must give both the same channels, rate and
 * bit depth.
 */
#include "testing/wav_writer.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace testsupport {

namespace {

// Lowest byte first, as RIFF requires: 0x11223344 becomes 44 33 22 11.
void Put32(std::vector<char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void Put16(std::vector<char>& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutId(std::vector<char>& out, const char* id) {
    for (int i = 0; i < 4; ++i)
        out.push_back(id[i]);
}

}  // namespace

std::vector<char> BuildWav(const WavSpec& spec, const std::vector<std::uint8_t>& pcm) {
    std::vector<char> out;
    PutId(out, "RIFF");
    Put32(out, 0);  // patched below
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, static_cast<std::uint32_t>(spec.fmtSize));
    // Bytes in one frame across all channels: 2 channels of 16 bits give 4, and at 44100 frames a
    // second the default byte rate is 176400.
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(spec.channels * spec.bitsPerSample / 8);
    Put16(out, static_cast<std::uint32_t>(spec.formatTag));
    Put16(out, static_cast<std::uint32_t>(spec.channels));
    Put32(out, static_cast<std::uint32_t>(spec.samplesPerSec));
    Put32(out, spec.avgBytesPerSec.value_or(blockAlign * static_cast<std::uint32_t>(spec.samplesPerSec)));
    Put16(out, blockAlign);
    Put16(out, static_cast<std::uint32_t>(spec.bitsPerSample));
    // The fields above fill 16 bytes; a larger fmtSize is made up with zeros, so 18 adds two.
    for (int i = 16; i < spec.fmtSize; ++i)
        out.push_back(0);
    if (spec.listChunk) {
        static const char kInfo[] = "INFOISFT\x08\0\0\0tests\0\0\0";
        PutId(out, "LIST");
        // Leaves out the terminator the compiler adds to the literal, giving 20 bytes.
        Put32(out, sizeof(kInfo) - 1);
        for (std::size_t i = 0; i + 1 < sizeof(kInfo); ++i)
            out.push_back(kInfo[i]);
    }
    PutId(out, "data");
    Put32(out, spec.claimedDataSize.value_or(static_cast<std::uint32_t>(pcm.size())));
    out.reserve(out.size() + pcm.size());
    for (const std::uint8_t byte : pcm)
        out.push_back(static_cast<char>(byte));
    // Counts everything after the RIFF id and this size field, going by the bytes really written
    // even when claimedDataSize says otherwise.
    const auto riffSize = static_cast<std::uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riffSize, 4);
    return out;
}

std::vector<std::uint8_t> MakeTonePcm(int channels, int samplesPerSec, int bitsPerSample,
                                      std::uint32_t frames) {
    std::vector<std::uint8_t> pcm;
    pcm.reserve(std::size_t{frames} * static_cast<std::size_t>(channels * bitsPerSample / 8));
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            // Each channel gets its own pitch, 440 Hz for the first and 883 Hz for the second, so
            // swapped channels give different data.
            const double pitch = 440.0 * (channel + 1) + 3.0 * channel;
            // The peak stays near 0.603, so no sample reaches the limits of its format.
            const double value = 0.6 * std::sin(2.0 * std::numbers::pi * pitch * frame / samplesPerSec) +
                                 0.002 + 0.0001 * (frame % 7);
            if (bitsPerSample == 8) {
                // 8-bit WAV samples are unsigned with silence at 128.
                pcm.push_back(static_cast<std::uint8_t>(std::lround(128.0 + value * 127.0)));
            } else {
                const int bytes = bitsPerSample / 8;
                const double scale = std::ldexp(1.0, bitsPerSample - 1) - 1.0;
                const auto sample = static_cast<std::int32_t>(std::lround(value * scale));
                // Wider samples are signed and little-endian. At 16 bits, frame 0 has the value
                // 0.002, which scales to 66 and is stored as 42 00.
                for (int i = 0; i < bytes; ++i)
                    pcm.push_back(
                        static_cast<std::uint8_t>((static_cast<std::uint32_t>(sample) >> (8 * i)) & 0xFF));
            }
        }
    }
    return pcm;
}

}  // namespace testsupport
