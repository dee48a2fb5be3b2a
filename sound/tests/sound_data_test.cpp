/*
 * Checks how WAV and Ogg Vorbis images are opened and read as PCM. The decoder picks a kind from
 * the first bytes, opens the image, fills in the wave format and returns a data object or null.
 * Sizes, positions and seeks on that object are all in bytes of decoded PCM, for Ogg as well. Ogg
 * output is compared with what vorbisfile gives on its own, and damaged or cut images show which
 * faults stop the opening and which show up only in reading.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/music_decoder.h"
#include "sound/sound_data_ogg.h"
#include "sound/sound_data_wav.h"
#include "sound/wave_format.h"
#include "testing/ogg_vorbis_writer.h"
#include "testing/wav_writer.h"

namespace {

using testsupport::BuildWav;
using testsupport::MakeTonePcm;
using testsupport::WavSpec;

// A sound data object released at the end of the scope.
struct DataRef {
    // Must not be copied once set, because each copy would release the same object.
    ISoundData* data = nullptr;
    ~DataRef() {
        if (data)
            data->Release();
    }
};

ISoundData* Create(const std::vector<char>& image, kiwi::CWaveFormat& format) {
    // The decoder is gone on return, and several tests pass a temporary image that dies before the
    // first Read. The returned object must therefore depend on neither.
    kiwi::CMusicDecoder decoder;
    return decoder.Create(image.data(), static_cast<std::uint32_t>(image.size()), &format);
}

std::vector<char> Riff(const char* tail, std::size_t tailSize) {
    // The explicit length is needed because the size field is zero bytes; without it the string
    // would end after "RIFF". tailSize is passed for the same reason.
    std::string image("RIFF\0\0\0\0WAVE", 12);
    image.append(tail, tailSize);
    return std::vector<char>(image.begin(), image.end());
}

struct OpenCase {
    const char* name;
    std::vector<char> image;
    bool opens;
};

std::vector<OpenCase> OpenCases() {
    const auto pcm = MakeTonePcm(2, 44100, 16, 100);
    WavSpec fmt18;
    // The only difference from an image that opens is the fmt chunk's size, and that is enough to
    // be refused.
    fmt18.fmtSize = 18;
    WavSpec list;
    list.listChunk = true;
    WavSpec claiming;
    // Claims 1 GiB for 400 bytes of PCM. Opening accepts this; a later test shows the read failing
    // instead.
    claiming.claimedDataSize = 1u << 30;
    std::vector<char> ogg =
        testsupport::BuildOggVorbis(1, 22050, testsupport::MakeToneSamples(1, 22050, 2000));
    std::vector<char> oggLike = ogg;
    oggLike[3] = 'x';  // "Oggx": still tried as Ogg, and vorbisfile refuses it
    // Cuts the stream after 40 bytes, so it starts like Ogg but its headers are incomplete.
    std::vector<char> notOgg(ogg.begin(), ogg.begin() + 40);
    // In the handmade images, "Eleven" is one byte short of the 12-byte RIFF header. The LIST
    // chunk claims 0x40 = 64 bytes with 8 present, and the fmt chunk claims 16 with 4 present.
    // Data without any fmt chunk before it does open.
    return {
        {"Eleven", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, false},
        {"HeaderOnly", Riff("", 0), false},
        {"Fmt18", BuildWav(fmt18, pcm), false},
        {"ListBeforeData", BuildWav(list, pcm), true},
        {"NoFmtBeforeData", Riff("data\4\0\0\0abcd", 12), true},
        {"ChunkHeaderPastEnd", Riff("LIST\x40\0\0\0xxxxdata", 16), false},
        {"FmtBodyPastEnd", Riff("fmt \x10\0\0\0\1\0\2\0", 12), false},
        {"DataClaimsMore", BuildWav(claiming, pcm), true},
        {"NotRiff", std::vector<char>(64, 'x'), false},
        {"Ogg", ogg, true},
        {"OggPrefixOnly", oggLike, false},
        {"OggCut", notOgg, false},
    };
}

class SoundDataOpen : public testing::TestWithParam<OpenCase> {};

TEST_P(SoundDataOpen, OpensOnlyWhatItCanRead) {
    kiwi::CWaveFormat format;
    DataRef ref{Create(GetParam().image, format)};
    EXPECT_EQ(ref.data != nullptr, GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(Images, SoundDataOpen, testing::ValuesIn(OpenCases()),
                         [](const testing::TestParamInfo<OpenCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SoundDataWav, DetectsKindsByTheirFirstBytes) {
    // 1 stands for Ogg, 0 for WAV and -1 for neither. Three letters are enough for Ogg, while RIFF
    // also needs "WAVE" at byte 8. No length is passed, so each literal spells out the 12 bytes of
    // a full header.
    kiwi::CMusicDecoder decoder;
    EXPECT_EQ(decoder.DetectFormat("OggS\0\0\0\0\0\0\0\0"), 1);
    EXPECT_EQ(decoder.DetectFormat("Oggx\0\0\0\0\0\0\0\0"), 1);
    EXPECT_EQ(decoder.DetectFormat("RIFF\0\0\0\0WAVE"), 0);
    EXPECT_EQ(decoder.DetectFormat("RIFF\0\0\0\0AVI "), -1);
}

TEST(SoundDataWav, ReadsFormatAndPcmInSteps) {
    const auto pcm = MakeTonePcm(2, 22050, 16, 1234);  // 4936 bytes
    WavSpec spec;
    spec.samplesPerSec = 22050;
    spec.listChunk = true;
    kiwi::CWaveFormat format;
    DataRef ref{Create(BuildWav(spec, pcm), format)};
    ASSERT_TRUE(ref.data);
    EXPECT_EQ(format.GetFormatTag(), 1);
    EXPECT_EQ(format.GetChannels(), 2);
    EXPECT_EQ(format.GetSamplesPerSec(), 22050);
    // 22050 frames of 4 bytes per second.
    EXPECT_EQ(format.GetAvgBytesPerSec(), 88200);
    EXPECT_EQ(format.GetBlockAlign(), 4);
    EXPECT_EQ(format.GetBitsPerSample(), 16);
    EXPECT_EQ(ref.data->GetSize(), pcm.size());

    std::vector<std::uint8_t> all;
    std::vector<std::uint32_t> steps;
    std::uint8_t chunk[1000];
    std::uint32_t got = 0;
    // A short last step still counts as success; only the read after it, with nothing left,
    // returns false and sets got to 0.
    while (ref.data->Read(chunk, sizeof(chunk), &got)) {
        steps.push_back(got);
        all.insert(all.end(), chunk, chunk + got);
    }
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(steps, (std::vector<std::uint32_t>{1000, 1000, 1000, 1000, 936}));
    EXPECT_EQ(all, pcm);
    EXPECT_EQ(ref.data->GetPosition(), static_cast<std::int64_t>(pcm.size()));

    // An offset equal to the size is refused, although reading to the end leaves the position
    // there. Seeking back to 0 makes the data readable again.
    EXPECT_FALSE(ref.data->Seek(static_cast<std::uint32_t>(pcm.size())));
    ASSERT_TRUE(ref.data->Seek(0));
    ASSERT_TRUE(ref.data->Read(chunk, 4, &got));
    EXPECT_EQ(0, std::memcmp(chunk, pcm.data(), 4));
    ref.data->Close();
    EXPECT_FALSE(ref.data->IsOpen());
    EXPECT_EQ(ref.data->GetPosition(), -1);
}

TEST(SoundDataWav, DataPastTheImageEndFailsTheRead) {
    const auto pcm = MakeTonePcm(1, 44100, 8, 300);
    WavSpec spec;
    spec.channels = 1;
    spec.bitsPerSample = 8;
    // 1000 bytes claimed, 300 present.
    spec.claimedDataSize = 1000;
    kiwi::CWaveFormat format;
    DataRef ref{Create(BuildWav(spec, pcm), format)};
    ASSERT_TRUE(ref.data);
    std::vector<std::uint8_t> buffer(1000);
    // Starts at 7 so that the 0 below is seen to have been written by the failed read.
    std::uint32_t got = 7;
    EXPECT_FALSE(ref.data->Read(buffer.data(), 1000, &got));
    EXPECT_EQ(got, 0u);
    // The failed read handed out no part of the data and did not move the position, so all 300
    // bytes can still be read from the start.
    ASSERT_TRUE(ref.data->Read(buffer.data(), 300, &got));
    EXPECT_EQ(got, 300u);
}

TEST(SoundDataWav, OpensFromAFile) {
    const auto pcm = MakeTonePcm(1, 44100, 16, 500);
    WavSpec spec;
    spec.channels = 1;
    // The extra chunk moves the PCM further into the file, so an offset taken from the file's
    // start would read the wrong bytes.
    spec.listChunk = true;
    const std::vector<char> image = BuildWav(spec, pcm);
    const std::string path = testing::TempDir() + "sound_data_file.wav";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
    kiwi::CSoundDataWav data;
    ASSERT_TRUE(data.OpenFile(path, 0, -1));
    std::vector<std::uint8_t> read(pcm.size());
    std::uint32_t got = 0;
    ASSERT_TRUE(data.Read(read.data(), static_cast<std::uint32_t>(read.size()), &got));
    EXPECT_EQ(read, pcm);
    // Byte 2 of the PCM is the second frame, at one 16-bit channel.
    ASSERT_TRUE(data.Seek(2));
    ASSERT_TRUE(data.Read(read.data(), 2, &got));
    EXPECT_EQ(0, std::memcmp(read.data(), pcm.data() + 2, 2));
    std::remove(path.c_str());
}

// The same image decoded by bare vorbisfile, from a frame on.
std::vector<char> BareDecode(const std::vector<char>& image, ogg_int64_t fromFrame) {
    // fmemopen takes a non-const pointer; opened with "rb", it only reads the image.
    FILE* memory = fmemopen(const_cast<char*>(image.data()), image.size(), "rb");
    OggVorbis_File file;
    std::vector<char> pcm;
    if (ov_open_callbacks(memory, &file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0)
        return pcm;
    if (fromFrame > 0)
        ov_pcm_seek(&file, fromFrame);
    char block[4096];
    int section = 0;
    long n;
    // Asks for little-endian, 16-bit, signed samples. The loop ends at the end of the stream and
    // also at an error, which is negative.
    while ((n = ov_read(&file, block, sizeof(block), 0, 2, 1, &section)) > 0)
        pcm.insert(pcm.end(), block, block + n);
    // Also closes the memory stream, because the default callbacks include fclose.
    ov_clear(&file);
    return pcm;
}

class SoundDataOgg : public testing::Test {
protected:
    void SetUp() override {
        // 66150 frames are 1.5 seconds.
        m_image = testsupport::BuildOggVorbis(2, 44100, testsupport::MakeToneSamples(2, 44100, 66150));
        ASSERT_FALSE(m_image.empty());
        m_ref.data = Create(m_image, m_format);
        ASSERT_TRUE(m_ref.data);
    }
    std::vector<char> m_image;
    kiwi::CWaveFormat m_format;
    DataRef m_ref;
};

TEST_F(SoundDataOgg, ReadGivesWhatVorbisfileDecodes) {
    EXPECT_EQ(m_format.GetChannels(), 2);
    EXPECT_EQ(m_format.GetSamplesPerSec(), 44100);
    EXPECT_EQ(m_format.GetBitsPerSample(), 16);
    EXPECT_EQ(m_format.GetBlockAlign(), 4);
    EXPECT_EQ(m_format.GetAvgBytesPerSec(), 176400);
    EXPECT_EQ(m_ref.data->GetSize(), 66150u * 4);
    const std::vector<char> expected = BareDecode(m_image, 0);
    std::vector<char> all;
    // 3001 is not a multiple of the 4-byte frame, so reads stop in the middle of frames and the
    // next one must go on from there. The 264600 bytes come as 88 full reads and one of 512.
    std::vector<char> chunk(3001);
    std::uint32_t got = 0;
    while (m_ref.data->Read(chunk.data(), static_cast<std::uint32_t>(chunk.size()), &got))
        all.insert(all.end(), chunk.begin(), chunk.begin() + got);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(all, expected);
}

TEST_F(SoundDataOgg, ReadStopsAtTheDeclaredEnd) {
    const std::uint32_t size = m_ref.data->GetSize();
    ASSERT_TRUE(m_ref.data->Seek(size - 1000));
    std::vector<char> buffer(5000);
    std::uint32_t got = 0;
    ASSERT_TRUE(m_ref.data->Read(buffer.data(), 5000, &got));
    // 5000 bytes were asked for, but the read is cut at the declared size, 1000 bytes further on.
    EXPECT_EQ(got, 1000u);
    EXPECT_FALSE(m_ref.data->Read(buffer.data(), 5000, &got));
    EXPECT_EQ(got, 0u);
}

TEST_F(SoundDataOgg, SeekByBytesLandsOnTheFrame) {
    // 176400 bytes at 4 per frame is frame 44100, one second in; the bare decoder is given that
    // frame number.
    ASSERT_TRUE(m_ref.data->Seek(176400));
    EXPECT_EQ(m_ref.data->GetPosition(), 176400);
    std::vector<char> buffer(8192);
    std::uint32_t got = 0;
    ASSERT_TRUE(m_ref.data->Read(buffer.data(), 8192, &got));
    const std::vector<char> expected = BareDecode(m_image, 44100);
    // Guards the range taken below, which would otherwise run past the end of a short decode.
    ASSERT_GE(expected.size(), 8192u);
    EXPECT_EQ(buffer, std::vector<char>(expected.begin(), expected.begin() + 8192));
}

TEST(SoundDataOggCorrupt, UndecodedBytesAreSilence) {
    std::vector<char> image =
        testsupport::BuildOggVorbis(1, 44100, testsupport::MakeToneSamples(1, 44100, 44100));
    // Break an audio page in the middle: decoding stops at the hole, the
    // declared length (from the last page) stays.
    std::vector<std::size_t> pages;
    for (std::size_t i = 0; i + 4 <= image.size(); ++i)
        if (std::memcmp(image.data() + i, "OggS", 4) == 0)
            pages.push_back(i);
    // The first pages carry the stream's headers, so the middle of at least six is an audio page,
    // and the stream still opens.
    ASSERT_GE(pages.size(), 6u);
    const std::size_t broken = pages[pages.size() / 2];
    // A page's checksum covers the whole page, so these inverted bytes get it rejected wherever
    // they fall in it.
    for (std::size_t i = broken + 30; i < broken + 60; ++i)
        image[i] = static_cast<char>(~image[i]);
    kiwi::CWaveFormat format;
    DataRef ref{Create(image, format)};
    ASSERT_TRUE(ref.data);
    const std::uint32_t size = ref.data->GetSize();
    // The filler marks bytes that Read never wrote.
    std::vector<char> buffer(size, static_cast<char>(0x5A));
    std::uint32_t got = 0;
    ASSERT_TRUE(ref.data->Read(buffer.data(), size, &got));
    // The read reports the full declared size despite the hole.
    EXPECT_EQ(got, size);
    // No stretch of the caller's old bytes is handed out.
    int run = 0;
    int longest = 0;
    for (char byte : buffer) {
        // A single 0x5A can occur in real PCM, so only a long unbroken run counts as leftover
        // filler.
        run = byte == 0x5A ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LT(longest, 16);
    // The last byte lies after the hole, so it must have been set to silence.
    EXPECT_EQ(buffer.back(), 0);
}

}  // namespace
