/*
 * Hands Ogg Vorbis bytes to the member stream, which decodes them and keeps the position. Both
 * open calls first close what was open, then move a private copy of the bytes into the stream, so
 * neither the file nor the caller's memory is needed afterwards. Reads and format questions go
 * straight to it.
 */
#include "sound/sound_data_ogg.h"

#include <vector>

#include "foundation/files/file.h"

namespace decodeogg {

int CSoundDataOgg::Release() {
    const int count = --m_refCount;
    // The count is kept in a local because the member is gone once the object has deleted itself.
    if (count == 0)
        delete this;
    return count;
}

bool CSoundDataOgg::OpenFile(const std::string& path, int offset, int length) {
    Close();
    filesystem::CFile file;
    if (!file.Open(path))
        return false;
    const std::uint64_t fileSize = file.GetSize();
    const std::uint64_t bytes = length == -1 ? fileSize : static_cast<std::uint32_t>(length);
    // The sum is made in 64 bits, so it cannot wrap; a length of -2 has become 4294967294 and
    // fails here for a smaller file.
    if (length == 0 || offset < 0 || static_cast<std::uint64_t>(offset) >= fileSize ||
        static_cast<std::uint64_t>(offset) + bytes > fileSize)
        return false;
    std::vector<char> image(static_cast<std::size_t>(bytes));
    if (!file.Seek(static_cast<std::uint32_t>(offset)) ||
        !file.Read(image.data(), static_cast<std::uint32_t>(bytes)))
        return false;
    return m_stream.Open(std::move(image));
}

bool CSoundDataOgg::OpenMemory(const void* data, std::uint32_t size) {
    Close();
    if (!data || size == 0)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    return m_stream.Open(std::vector<char>(bytes, bytes + size));
}

bool CSoundDataOgg::Close() {
    m_stream.Close();
    return true;
}

bool CSoundDataOgg::Read(void* buffer, std::uint32_t count, std::uint32_t* got) {
    return m_stream.Read(buffer, count, got);
}

bool CSoundDataOgg::GetFormat(IWaveFormat* format) {
    if (!format)
        return false;
    format->SetFormatTag(m_stream.GetFormatTag());
    format->SetChannels(m_stream.GetChannels());
    format->SetSamplesPerSec(m_stream.GetSamplesPerSec());
    format->SetAvgBytesPerSec(m_stream.GetAvgBytesPerSec());
    format->SetBlockAlign(m_stream.GetBlockAlign());
    format->SetBitsPerSample(m_stream.GetBitsPerSample());
    return true;
}

ISoundData* CreateSoundData(const GUID& id) {
    if (!common::GUIDEquals(id, kCLSID_SoundDataOgg))
        return nullptr;
    return new CSoundDataOgg();
}

}  // namespace decodeogg
