/*
 * Encodes interleaved float samples to an Ogg Vorbis stream in memory, and makes sine tones to use
 * as input. Samples pass through the encoder in chunks; finished blocks become packets, packets
 * are gathered into pages, and the pages are appended to the result. The header packets must go in
 * before any audio, and the end must be announced to the encoder to get its last blocks out.
 */
#include "testing/ogg_vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <numbers>

namespace testsupport {

namespace {

// Copies the page at once, because its memory belongs to the stream and may be reused by the next
// call on it.
void Append(std::vector<char>& out, const ogg_page& page) {
    out.insert(out.end(), reinterpret_cast<const char*>(page.header),
               reinterpret_cast<const char*>(page.header) + page.header_len);
    out.insert(out.end(), reinterpret_cast<const char*>(page.body),
               reinterpret_cast<const char*>(page.body) + page.body_len);
}

}  // namespace

std::vector<char> BuildOggVorbis(int channels, int samplesPerSec, const std::vector<float>& interleaved,
                                 float quality) {
    std::vector<char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Settings the encoder refuses give an empty result.
    if (vorbis_encode_init_vbr(&info, channels, samplesPerSec, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 12345);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushed until nothing waits, so that the audio starts on a fresh page, as Vorbis in Ogg
    // requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        Append(out, page);

    // A trailing incomplete frame is dropped: 7 samples in 2 channels make 3 frames.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t kChunk = 1024;
    bool ended = false;
    for (std::size_t done = 0; !ended;) {
        // 2500 frames go in as 1024, 1024 and 452; the fourth pass gets 0, which tells the encoder
        // that the input has ended.
        const std::size_t n = std::min(kChunk, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffers = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffers[c][i] = interleaved[(done + i) * static_cast<std::size_t>(channels) +
                                                static_cast<std::size_t>(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                // Short pages (8 packets each), so that a test can damage one
                // page in the middle of a short sound.
                const bool flush = packet.packetno % 8 == 0;
                // Pageout gives a page only when enough data waits or the stream ends, while flush
                // forces out whatever is there.
                while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (n == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        Append(out, page);
    // The info goes last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Channel 0 sounds at 330 Hz and channel 1 at 550 Hz, so swapped channels can be told apart.
std::vector<float> MakeToneSamples(int channels, int samplesPerSec, std::uint32_t frames) {
    std::vector<float> samples;
    samples.reserve(std::size_t{frames} * static_cast<std::size_t>(channels));
    for (std::uint32_t frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < channels; ++channel)
            samples.push_back(static_cast<float>(
                0.5 * std::sin(2.0 * std::numbers::pi * (330.0 + 220.0 * channel) * frame / samplesPerSec)));
    return samples;
}

}  // namespace testsupport
