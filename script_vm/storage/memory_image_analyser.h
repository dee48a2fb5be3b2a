#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/files/file_image_analyser.h"

namespace kolm3vm {

// A bounded cursor over bytes the caller keeps alive. A failed read leaves the
// cursor where it was.
class CMemoryImageAnalyser {
public:
    CMemoryImageAnalyser(const std::uint8_t* cursor, const std::uint8_t* end) : m_reader(cursor, end) {}
    virtual ~CMemoryImageAnalyser() = default;

    bool ReadInt(std::int32_t& value) { return m_reader.ReadInt(value); }
    bool ReadFloat(float& value) { return m_reader.ReadFloat(value); }
    // The next n bytes, whatever they hold (0 bytes included), as the text.
    bool ReadString(std::string& text, std::size_t n);

private:
    fileimage::CFileImageAnalyser m_reader;
};

}  // namespace kolm3vm
