/*
 * Finds the PCM of a RIFF/WAVE image and hands it out unchanged. Opening walks the chunks, keeps
 * the format fields and stops at the "data" chunk, leaving the read cursor on its first byte. The
 * cursor and the data start both count from the beginning of the image or file, and PCM positions
 * are their difference. Whether the image vector is empty decides if reads copy memory or use the
 * file, whose own position must keep step with the cursor.
 */
#include "sound/sound_data_wav.h"

#include <cstring>

namespace kiwi {

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    // Each byte is widened before its shift, so the top byte cannot run into an int's sign bit.
    // The bytes 44 AC 00 00 give 44100.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

int Le16(const std::uint8_t* p) {
    return static_cast<int>(p[0] | p[1] << 8);
}

constexpr std::uint32_t kFormatChunkSize = 16;

}  // namespace

CSoundDataWav::~CSoundDataWav() {
    Close();
}

int CSoundDataWav::Release() {
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

bool CSoundDataWav::OpenFile(const std::string& path, int offset, int length) {
    Close();
    if (!m_file.Open(path))
        return false;
    m_imageOffset = offset;
    m_imageLength = static_cast<std::uint32_t>(length);
    if (!ParseFile()) {
        // Close also clears format fields that a parse may have filled before it failed.
        Close();
        return false;
    }
    return true;
}

bool CSoundDataWav::OpenMemory(const void* data, std::uint32_t size) {
    Close();
    if (!data || size == 0)
        return false;
    m_image.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    m_imageOffset = 0;
    m_imageLength = size;
    if (!ParseMemory()) {
        Close();
        return false;
    }
    return true;
}

bool CSoundDataWav::Close() {
    const bool closed = !m_file.IsOpen() || m_file.Close();
    m_imageLength = 0;
    m_imageOffset = -1;
    m_dataSize = 0;
    m_dataStart = -1;
    m_format.SetFormatTag(0);
    m_format.SetChannels(0);
    m_format.SetSamplesPerSec(0);
    m_format.SetAvgBytesPerSec(0);
    m_format.SetBlockAlign(0);
    m_format.SetBitsPerSample(0);
    m_readCursor = 0;
    // Swapping with an empty vector gives the memory back, which clear() need not do, and an empty
    // image also lets IsOpen turn false.
    std::vector<char>().swap(m_image);
    return closed;
}

bool CSoundDataWav::ReadFormatBody(const std::uint8_t* body) {
    m_format.SetFormatTag(Le16(body));
    m_format.SetChannels(Le16(body + 2));
    m_format.SetSamplesPerSec(static_cast<int>(Le32(body + 4)));
    m_format.SetAvgBytesPerSec(static_cast<int>(Le32(body + 8)));
    m_format.SetBlockAlign(Le16(body + 12));
    m_format.SetBitsPerSample(Le16(body + 14));
    return true;
}

bool CSoundDataWav::ParseMemory() {
    const auto* image = reinterpret_cast<const std::uint8_t*>(m_image.data());
    const std::uint64_t size = m_image.size();
    // The size test comes first because the tag comparisons read bytes 0 to 11.
    if (size < 16 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return false;
    std::uint64_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* header = image + pos;
        const std::uint32_t chunkSize = Le32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // The body must lie inside the image as well, or it would be read past its end.
            if (chunkSize != kFormatChunkSize || pos + 8 + kFormatChunkSize > size)
                return false;
            ReadFormatBody(header + 8);
        } else if (std::memcmp(header, "data", 4) == 0) {
            // The size is not compared with the image here: a reader finds the shortfall.
            m_dataSize = chunkSize;
            m_dataStart = static_cast<std::int64_t>(pos + 8);
            // With a 16-byte format chunk first, the walk goes from 12 to 36 and the PCM starts at
            // 44.
            m_readCursor = static_cast<std::uint32_t>(pos + 8);
            return true;
        }
        pos += 8 + std::uint64_t{chunkSize};
    }
    return false;
}

// Reads forward from the start of the file. After a "fmt " body the file already stands on the
// next chunk header; other chunks are passed over with a seek. On success it stands on the first
// PCM byte, where Read goes on without seeking.
bool CSoundDataWav::ParseFile() {
    std::uint8_t head[12];
    if (!m_file.Read(head, sizeof(head)) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    std::uint64_t pos = 12;
    for (;;) {
        std::uint8_t header[8];
        if (!m_file.Read(header, sizeof(header)))
            return false;
        const std::uint32_t chunkSize = Le32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            std::uint8_t body[kFormatChunkSize];
            if (chunkSize != kFormatChunkSize || !m_file.Read(body, sizeof(body)))
                return false;
            ReadFormatBody(body);
        } else if (std::memcmp(header, "data", 4) == 0) {
            m_dataSize = chunkSize;
            m_dataStart = static_cast<std::int64_t>(pos + 8);
            m_readCursor = static_cast<std::uint32_t>(pos + 8);
            return true;
        } else {
            const std::uint64_t next = pos + 8 + std::uint64_t{chunkSize};
            if (next >= m_file.GetSize() || !m_file.Seek(static_cast<std::uint32_t>(next)))
                return false;
        }
        pos += 8 + std::uint64_t{chunkSize};
    }
}

bool CSoundDataWav::Read(void* buffer, std::uint32_t count, std::uint32_t* got) {
    // Set before any check, so a failed read reports zero bytes.
    if (got)
        *got = 0;
    if (!IsOpen() || m_dataStart < 0)
        return false;
    const std::uint64_t position = m_readCursor - static_cast<std::uint64_t>(m_dataStart);
    // At the end a read fails rather than giving zero bytes. Before it the count is cut: with 1000
    // bytes of data and position 900, a request for 200 gets 100.
    if (position >= m_dataSize)
        return false;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, m_dataSize - position));
    if (n > 0) {
        if (!buffer)
            return false;
        if (!m_image.empty()) {
            // The chunk's claimed size may exceed the image, so the copy is bounded by the real
            // size.
            if (std::uint64_t{m_readCursor} + n > m_image.size())
                return false;
            std::memcpy(buffer, m_image.data() + m_readCursor, n);
        } else if (!m_file.Read(buffer, n)) {
            return false;
        }
        m_readCursor += n;
    }
    if (got)
        *got = n;
    return true;
}

bool CSoundDataWav::Seek(std::uint32_t position) {
    if (!IsOpen() || m_dataStart < 0 || position >= m_dataSize)
        return false;
    const std::uint64_t target = static_cast<std::uint64_t>(m_dataStart) + position;
    if (m_image.empty()) {
        // The file moves before the cursor does, so a refused seek leaves the cursor where it was.
        if (target >= m_file.GetSize() || !m_file.Seek(static_cast<std::uint32_t>(target)))
            return false;
    }
    if (target > 0xFFFFFFFFu)
        return false;
    m_readCursor = static_cast<std::uint32_t>(target);
    return true;
}

bool CSoundDataWav::GetFormat(IWaveFormat* format) {
    if (!IsOpen() || !format)
        return false;
    format->SetFormatTag(m_format.GetFormatTag());
    format->SetChannels(m_format.GetChannels());
    format->SetSamplesPerSec(m_format.GetSamplesPerSec());
    format->SetAvgBytesPerSec(m_format.GetAvgBytesPerSec());
    format->SetBlockAlign(m_format.GetBlockAlign());
    format->SetBitsPerSample(m_format.GetBitsPerSample());
    return true;
}

std::int64_t CSoundDataWav::GetPosition() {
    // After the last byte this equals the data size, a position that Seek refuses.
    if (!IsOpen() || m_dataStart < 0)
        return -1;
    return static_cast<std::int64_t>(m_readCursor) - m_dataStart;
}

}  // namespace kiwi
