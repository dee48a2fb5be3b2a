#pragma once

#include <cstdint>
#include <string>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

namespace partsengine {

// One typed value of a GUI message.
class CGUIMessageVariable {
public:
    static constexpr std::int32_t kInt = 1;
    static constexpr std::int32_t kFloat = 2;
    static constexpr std::int32_t kBool = 3;
    static constexpr std::int32_t kString = 4;

    // Type, then the value by type (int32, float32, one byte, text and NUL;
    // nothing for an unknown type).
    void Save(fileimage::CFileImageMaker& writer) const;
    // An unknown type reads nothing more and keeps the zero values.
    bool Load(fileimage::CFileImageAnalyser& reader);

    bool operator==(const CGUIMessageVariable&) const = default;

    std::int32_t m_type = kInt;
    std::int32_t m_int = 0;
    float m_float = 0;
    bool m_bool = false;
    std::string m_string;
};

}  // namespace partsengine
