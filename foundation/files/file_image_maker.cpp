/*
 * Appends integers and text to the end of one byte vector in call order, which is the order a
 * reader must follow.
 */
#include "foundation/files/file_image_maker.h"

namespace fileimage {

void CFileImageMaker::WriteInt(std::int32_t value) {
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    // 0x01020304 is appended as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        m_vector.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void CFileImageMaker::WriteString(std::string_view text) {
    WriteStringBody(text);
    m_vector.push_back(0);
}

void CFileImageMaker::WriteStringBody(std::string_view text) {
    m_vector.insert(m_vector.end(), text.begin(), text.end());
}

}  // namespace fileimage
