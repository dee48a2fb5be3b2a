/*
 * Decodes an Ogg Vorbis image held in memory into 16-bit PCM, a piece at a time. Open hands
 * vorbisfile four callbacks that read and seek within m_image through m_readPointer. Read decodes
 * blocks into the m_blocks queue until a request is covered, then copies from its front. Seek
 * moves the decoder and drops the queue. Positions and sizes seen by the caller count decoded
 * bytes, while the callbacks count bytes of the compressed image.
 */
#include "sound/ogg_file_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace decodeogg {

namespace {
constexpr std::size_t kDecodeBlock = 4096;
}

COggFileStream::COggFileStream() = default;

COggFileStream::~COggFileStream() {
    Close();
}

// Works like fread on the image. With 100 bytes left, a request for 4096 items of size 1 copies
// 100 and returns 100; the next call returns 0, which vorbisfile takes as the end of the file.
std::size_t COggFileStream::ReadCallback(void* buffer, std::size_t size, std::size_t count, void* source) {
    auto* self = static_cast<COggFileStream*>(source);
    if (size == 0)
        return 0;
    const std::size_t left =
        static_cast<std::size_t>(self->m_imageStart + self->m_imageSize - self->m_readPointer);
    const std::size_t bytes = std::min(size * count, left);
    if (bytes == 0)
        return 0;
    std::memcpy(buffer, self->m_readPointer, bytes);
    self->m_readPointer += bytes;
    return bytes / size;
}

int COggFileStream::SeekCallback(void* source, std::int64_t offset, int whence) {
    auto* self = static_cast<COggFileStream*>(source);
    // Only the low 32 bits of the offset count, as a signed distance.
    const std::int64_t distance = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset));
    std::int64_t target;
    const auto start = reinterpret_cast<std::intptr_t>(self->m_imageStart);
    switch (whence) {
        case SEEK_SET:
            target = distance;
            break;
        case SEEK_CUR:
            target = reinterpret_cast<std::intptr_t>(self->m_readPointer) - start + distance;
            break;
        case SEEK_END:
            target = static_cast<std::int64_t>(self->m_imageSize) + distance;
            break;
        default:
            return -1;
    }
    // A target outside the image is moved to its nearest end and still counts as success: at byte
    // 20, SEEK_CUR with -50 gives -30 and lands on 0. The end itself is allowed, since vorbisfile
    // seeks there to learn the size.
    target = std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(self->m_imageSize));
    self->m_readPointer = self->m_imageStart + target;
    return 0;
}

long COggFileStream::TellCallback(void* source) {
    auto* self = static_cast<COggFileStream*>(source);
    return static_cast<long>(self->m_readPointer - self->m_imageStart);
}

// Nothing to close: the image belongs to the object, and Close frees it.
int COggFileStream::CloseCallback(void*) {
    return 0;
}

bool COggFileStream::Open(std::vector<char> image) {
    Close();
    m_image = std::move(image);
    m_file = std::make_unique<OggVorbis_File>();
    std::memset(m_file.get(), 0, sizeof(OggVorbis_File));
    // The callbacks read through these pointers, so m_image must not change while the stream is
    // open.
    m_imageStart = m_image.data();
    m_imageSize = m_image.size();
    m_readPointer = m_imageStart;
    const ov_callbacks callbacks{&COggFileStream::ReadCallback, &COggFileStream::SeekCallback,
                                 &COggFileStream::CloseCallback, &COggFileStream::TellCallback};
    if (ov_open_callbacks(this, m_file.get(), nullptr, 0, callbacks) != 0) {
        // A refused stream is cleared by vorbisfile already.
        m_file.reset();
        return false;
    }
    const vorbis_info* info = ov_info(m_file.get(), -1);
    if (!info) {
        Close();
        return false;
    }
    // A stream whose length cannot be read counts as empty.
    const ogg_int64_t total = ov_pcm_total(m_file.get(), -1);
    // ov_pcm_total gives a negative code on failure, which becomes 0 frames here, so Read returns
    // false at once.
    m_totalFrames = total > 0 ? static_cast<int>(static_cast<std::uint32_t>(total)) : 0;
    m_formatTag = 1;
    m_channels = info->channels;
    m_samplesPerSec = static_cast<int>(info->rate);
    m_bitsPerSample = 16;
    m_blockAlign = m_channels * 2;
    m_avgBytesPerSec = m_samplesPerSec * m_channels * 2;
    // One second of 44100 Hz stereo is 44100 * 2 * 2 = 176400 bytes.
    m_totalBytes = static_cast<std::uint32_t>(static_cast<std::uint32_t>(m_totalFrames) *
                                              static_cast<std::uint32_t>(m_channels) * 2u);
    m_position = 0;
    m_opened = true;
    return true;
}

void COggFileStream::Close() {
    // Swapping with an empty vector gives the memory back, which clear() need not do. The image
    // may go before ov_clear, as that calls only CloseCallback, which does not touch it.
    std::vector<char>().swap(m_image);
    if (m_file) {
        ov_clear(m_file.get());
        m_file.reset();
    }
    m_opened = false;
    m_blocks.clear();
}

std::size_t COggFileStream::QueuedBytes() const {
    std::size_t bytes = 0;
    for (const auto& block : m_blocks)
        bytes += block.size();
    return bytes;
}

bool COggFileStream::Read(void* buffer, std::uint32_t count, std::uint32_t* got) {
    if (got)
        *got = 0;
    if (m_position >= m_totalBytes)
        return false;
    // Cut to what is left, so the sum in m_position cannot pass m_totalBytes.
    count = std::min(count, m_totalBytes - m_position);
    if (count > 0 && !buffer)
        return false;
    std::size_t queued = QueuedBytes();
    // ov_read often returns less than a full block, so the loop counts the bytes really decoded.
    // Both the end of the stream (0) and an error (negative) stop it.
    while (m_file && queued < count) {
        std::vector<char> block(kDecodeBlock);
        int section = 0;
        const long decoded =
            ov_read(m_file.get(), block.data(), static_cast<int>(block.size()), 0, 2, 1, &section);
        if (decoded <= 0)
            break;
        block.resize(static_cast<std::size_t>(decoded));
        queued += block.size();
        m_blocks.push_back(std::move(block));
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t copied = 0;
    // A request for 10000 bytes met by three full blocks of 4096 takes 4096, 4096 and 1808; the
    // 2288 bytes left stay at the front for the next Read.
    while (copied < count && !m_blocks.empty()) {
        std::vector<char>& front = m_blocks.front();
        const std::size_t n = std::min<std::size_t>(count - copied, front.size());
        std::memcpy(out + copied, front.data(), n);
        copied += n;
        if (n == front.size())
            m_blocks.pop_front();
        else
            front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // A stream that stopped decoding early: hand out silence, never old bytes
    // of the caller's buffer.
    if (copied < count)
        std::memset(out + copied, 0, count - copied);
    m_position += count;
    if (got)
        *got = count;
    return true;
}

bool COggFileStream::Seek(std::uint32_t position) {
    if (!m_opened || !m_file)
        return false;
    const int bits = m_bitsPerSample * m_channels;
    // Turns a byte position into a sample frame: 176400 * 8 / 32 = 44100 for 16-bit stereo. The
    // product is taken in 64 bits because it passes 32 bits from 512 MB on. The 32 stands in for a
    // zero divisor.
    const std::uint64_t frame =
        std::uint64_t{position} * 8 / static_cast<std::uint64_t>(bits != 0 ? bits : 32);
    ov_pcm_seek(m_file.get(), static_cast<ogg_int64_t>(static_cast<std::uint32_t>(frame)));
    // Queued blocks belong to the old position and would otherwise be played first.
    m_blocks.clear();
    m_position = position;
    return true;
}

}  // namespace decodeogg
