/*
 * Computes sine tones and stores them as a wave bank and a music bank, each an archive with an
 * information file beside it. The tones are turned into WAV or Ogg Vorbis images in memory, added
 * under their sound numbers, and written only when all of them exist. The information files must
 * agree with the archives: their rows go by the same numbers, and the music's loop end is counted
 * from the same length and rate as its samples.
 */
#include "testing/sample_sound_banks.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

#include "testing/ogg_vorbis_writer.h"
#include "testing/qpk_writer.h"
#include "testing/wav_writer.h"
#include "testing/xxi_writer.h"

namespace testsupport {

namespace {

constexpr int kRate = 44100;

// Builds interleaved stereo, four bytes a frame: 0.5 s gives 22050 frames and 88200 bytes. This
// layout has to match what a default WavSpec describes.
std::vector<std::uint8_t> ToneWav(const SampleTone& tone) {
    const auto frames = static_cast<std::uint32_t>(tone.seconds * kRate);
    std::vector<std::uint8_t> pcm;
    pcm.reserve(std::size_t{frames} * 4);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const double value = tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.hertz * frame / kRate);
        // Scaling by 32767 keeps an amplitude of 1.0 inside 16 bits; 0.6 peaks near 19660. The
        // step to unsigned keeps the bit pattern for the byte split below: -2 becomes 0xFFFE and
        // is stored as FE FF.
        const auto sample =
            static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767.0)));
        for (int channel = 0; channel < 2; ++channel) {
            pcm.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            pcm.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
    }
    const std::vector<char> image = BuildWav(WavSpec{}, pcm);
    return std::vector<std::uint8_t>(image.begin(), image.end());
}

// The same tone in both channels, encoded as Ogg Vorbis (lossy: its level
// comes back within a few per cent).
std::vector<std::uint8_t> ToneOgg(const SampleTone& tone) {
    const auto frames = static_cast<std::uint32_t>(tone.seconds * kRate);
    std::vector<float> samples;
    samples.reserve(std::size_t{frames} * 2);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const auto value = static_cast<float>(tone.amplitude *
                                              std::sin(2.0 * std::numbers::pi * tone.hertz * frame / kRate));
        // The encoder takes floats as fractions of full scale, so nothing is scaled here; the
        // value goes in twice, left then right.
        samples.push_back(value);
        samples.push_back(value);
    }
    const std::vector<char> image = BuildOggVorbis(2, kRate, samples, 0.6f);
    return std::vector<std::uint8_t>(image.begin(), image.end());
}

// A path that cannot be opened leaves the stream failed, so the write does nothing and the result
// is false.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

bool WriteSampleSoundBanks(const std::string& folder, const std::string& prefix, std::string& error) {
    const std::string base = folder + "/" + prefix;
    CQPKWriter wave;
    wave.Add("00001", ToneWav(kSampleEffect));
    const std::vector<std::uint8_t> voice = ToneOgg(kSampleVoice);
    // An empty image means the encoder failed. Checked before any file is saved, so this failure
    // leaves the folder as it was.
    if (voice.empty()) {
        error = "the Ogg Vorbis encoder refused the voice";
        return false;
    }
    wave.Add("00002", voice);
    // Rows by sound number: loop count (1: once), unused, group (-1: the
    // wave bank's default, 2), volume.
    CXXIBinaryWriter waveInfo;
    // Number 0 has no sound but still gets a row, so that rows 1 and 2 line up with their sounds.
    // The group -1 is stored as an unsigned 32-bit value.
    for (int number = 0; number <= 2; ++number)
        waveInfo.rows.push_back({{1, 0, 0xFFFFFFFFu, 100}, {}});
    CQPKWriter music;
    // The 2 s of 330 Hz hold exactly 660 periods, so the jump from the loop end, frame 88200, back
    // to frame 0 makes no step in the wave.
    music.Add("00001", ToneWav(kSampleMusic));
    // Number, loop count, loop start and end in frames (the whole piece),
    // group 1, volume.
    const std::string musicInfo = "Version = 1\nNumofLink = 2\nNumofDWORD = 5\nDWORD {\n  1, 1, 0, " +
                                  std::to_string(static_cast<int>(kSampleMusic.seconds * kRate)) +
                                  ", 1, 100\n}\n";
    // The chain stops at the first failure; files written before it stay in the folder.
    if (!wave.Save(base + "WA.qpk") || !WriteBytes(base + "WA.wai", waveInfo.Build()) ||
        !music.Save(base + "BA.qpk") || !WriteBytes(base + "BA.bgi", EncodeXXIText(musicInfo))) {
        error = "cannot write the sound banks into " + folder;
        return false;
    }
    return true;
}

}  // namespace testsupport
