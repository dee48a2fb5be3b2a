#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

struct OggVorbis_File;

namespace decodeogg {

// An Ogg Vorbis file image decoded on demand through vorbisfile's callbacks,
// as 16-bit signed little-endian interleaved PCM in 4096-byte blocks.
class COggFileStream {
public:
    COggFileStream();
    virtual ~COggFileStream();
    COggFileStream(const COggFileStream&) = delete;
    COggFileStream& operator=(const COggFileStream&) = delete;

    // Takes the image and opens the stream on it; false when vorbisfile
    // refuses it. Position 0.
    bool Open(std::vector<char> image);
    void Close();
    bool IsOpened() const { return m_opened; }

    // Hands out up to `count` bytes. A stream that stops decoding before its
    // declared end hands out zeros for the rest (the count stays).
    bool Read(void* buffer, std::uint32_t count, std::uint32_t* got);
    bool Seek(std::uint32_t position);

    int GetFormatTag() const { return m_formatTag; }
    int GetChannels() const { return m_channels; }
    int GetSamplesPerSec() const { return m_samplesPerSec; }
    int GetAvgBytesPerSec() const { return m_avgBytesPerSec; }
    int GetBlockAlign() const { return m_blockAlign; }
    int GetBitsPerSample() const { return m_bitsPerSample; }
    std::uint32_t GetPosition() const { return m_position; }
    std::uint32_t GetTotalBytes() const { return m_totalBytes; }

private:
    static std::size_t ReadCallback(void* buffer, std::size_t size, std::size_t count, void* source);
    static int SeekCallback(void* source, std::int64_t offset, int whence);
    static long TellCallback(void* source);
    static int CloseCallback(void* source);
    std::size_t QueuedBytes() const;

    std::list<std::vector<char>> m_blocks;
    std::vector<char> m_image;
    int m_formatTag = 0;
    int m_channels = 0;
    int m_samplesPerSec = 0;
    int m_avgBytesPerSec = 0;
    int m_blockAlign = 0;
    int m_bitsPerSample = 0;
    const char* m_readPointer = nullptr;
    std::size_t m_imageSize = 0;
    const char* m_imageStart = nullptr;
    std::unique_ptr<OggVorbis_File> m_file;
    bool m_opened = false;
    int m_totalFrames = 0;
    std::uint32_t m_totalBytes = 0;
    std::uint32_t m_position = 0;
};

}  // namespace decodeogg
