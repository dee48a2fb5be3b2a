#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script_vm/storage/memory_file.h"

namespace kolm3vm {

// A typed writer into a memory file. The bytes before the write position are
// the data; the block may run ahead of it.
class CWriteFile {
public:
    CWriteFile() = default;
    virtual ~CWriteFile() = default;
    CWriteFile(const CWriteFile&) = delete;
    CWriteFile& operator=(const CWriteFile&) = delete;

    // Each append fails, with nothing written, when the block cannot grow.
    bool Write(const void* bytes, std::uint32_t n);
    bool WriteInt(std::int32_t value);
    bool WriteString(std::string_view text);
    bool WriteIntRun(const std::vector<std::int32_t>& values);
    // The written bytes into the file, whole or not at all.
    bool Save(const std::string& path) const;

    const std::uint8_t* GetData() const { return m_file.GetData(); }
    std::uint32_t GetPosition() const { return m_position; }
    std::uint32_t GetBlockSize() const { return m_file.GetSize(); }

private:
    CMemoryFile m_file;
    std::uint32_t m_position = 0;
};

}  // namespace kolm3vm
