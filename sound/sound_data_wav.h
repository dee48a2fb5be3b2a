#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/file.h"
#include "sound/sound_data_interface.h"
#include "sound/wave_format.h"

namespace kiwi {

// RIFF/WAVE sound data: the PCM of the "data" chunk, read as stored, from a
// copy of a memory image or on demand from a file.
class CSoundDataWav : public ISoundData {
public:
    CSoundDataWav() = default;
    ~CSoundDataWav() override;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    // The offset and length are recorded; the file is parsed from its start.
    bool OpenFile(const std::string& path, int offset, int length) override;
    bool OpenMemory(const void* data, std::uint32_t size) override;
    bool Close() override;
    bool Read(void* buffer, std::uint32_t count, std::uint32_t* got) override;
    bool Seek(std::uint32_t position) override;
    bool IsOpen() override { return m_file.IsOpen() || !m_image.empty(); }
    bool GetFormat(IWaveFormat* format) override;
    std::int64_t GetPosition() override;
    std::uint32_t GetSize() override { return m_dataSize; }

private:
    // Chunk walk to the "data" chunk; false when the image or file ends first
    // or a "fmt " chunk is not 16 bytes long.
    bool ParseMemory();
    bool ParseFile();
    bool ReadFormatBody(const std::uint8_t* body);

    int m_refCount = 1;
    filesystem::CFile m_file;
    std::uint32_t m_imageLength = 0;
    int m_imageOffset = -1;
    std::uint32_t m_dataSize = 0;
    std::int64_t m_dataStart = -1;
    CWaveFormat m_format;
    std::uint32_t m_readCursor = 0;
    std::vector<char> m_image;
};

}  // namespace kiwi
