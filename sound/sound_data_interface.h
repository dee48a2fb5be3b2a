#pragma once

#include <cstdint>
#include <string>

#include "foundation/contracts/interface.h"
#include "sound/wave_format_interface.h"

// A source of PCM made from a sound file (WAV or Ogg Vorbis). Positions and
// sizes are bytes of PCM data. One thread at a time.
class ISoundData : public IInterface {
public:
    // Opens a sound file (a path of the system). The offset and length name a
    // part of the file where the kind uses them.
    virtual bool OpenFile(const std::string& path, int offset, int length) = 0;
    // Opens a copy of the memory image.
    virtual bool OpenMemory(const void* data, std::uint32_t size) = 0;
    virtual bool Close() = 0;
    // Reads up to `count` PCM bytes; `got` tells how many were handed out.
    virtual bool Read(void* buffer, std::uint32_t count, std::uint32_t* got) = 0;
    virtual bool Seek(std::uint32_t position) = 0;
    virtual bool IsOpen() = 0;
    // Copies the six format fields into the record.
    virtual bool GetFormat(IWaveFormat* format) = 0;
    // The current PCM byte position; -1 when it has none.
    virtual std::int64_t GetPosition() = 0;
    virtual std::uint32_t GetSize() = 0;
};
