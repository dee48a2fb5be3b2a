#pragma once

#include <cstdint>
#include <string>

#include "foundation/contracts/guid.h"
#include "sound/ogg_file_stream.h"
#include "sound/sound_data_interface.h"

namespace decodeogg {

// The id that CreateSoundData answers with an Ogg Vorbis sound data object.
inline constexpr GUID kCLSID_SoundDataOgg = common::MakeGUID("{6BC3FF54-B427-4DFE-803F-51FE20E6EE5B}");

// Ogg Vorbis sound data: the whole file image kept, decoded on demand.
class CSoundDataOgg : public ISoundData {
public:
    CSoundDataOgg() = default;
    ~CSoundDataOgg() override = default;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    // A length of -1 means up to the file's end.
    bool OpenFile(const std::string& path, int offset, int length) override;
    bool OpenMemory(const void* data, std::uint32_t size) override;
    bool Close() override;
    bool Read(void* buffer, std::uint32_t count, std::uint32_t* got) override;
    bool Seek(std::uint32_t position) override { return m_stream.Seek(position); }
    bool IsOpen() override { return m_stream.IsOpened(); }
    bool GetFormat(IWaveFormat* format) override;
    std::int64_t GetPosition() override { return m_stream.GetPosition(); }
    std::uint32_t GetSize() override { return m_stream.GetTotalBytes(); }

private:
    int m_refCount = 1;
    COggFileStream m_stream;
};

// A new Ogg Vorbis sound data object (one reference for the caller) for
// kCLSID_SoundDataOgg, else null.
ISoundData* CreateSoundData(const GUID& id);

}  // namespace decodeogg
