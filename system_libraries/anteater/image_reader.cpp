#include "system_libraries/anteater/image_reader.h"

namespace anteater {

bool CImageReader::Int(std::int32_t& value) {
    if (m_next >= m_image.size())
        return false;
    value = m_image[m_next++];
    return true;
}

bool CImageReader::Count(std::int32_t& value) {
    return Int(value) && value >= 0;
}

bool CImageReader::Text(std::string& text) {
    text.clear();
    // The bytes form a C string: an element whose low byte is 0 ends the
    // text, though the elements up to the 0 element still belong to it.
    bool ended = false;
    for (;;) {
        std::int32_t element = 0;
        if (!Int(element))
            return false;
        if (element == 0)
            return true;
        const char byte = static_cast<char>(static_cast<std::uint8_t>(element & 0xFF));
        ended = ended || byte == '\0';
        if (!ended)
            text += byte;
    }
}

bool CImageReader::Header(const std::int32_t (&expected)[5]) {
    for (std::int32_t want : expected) {
        std::int32_t value = 0;
        if (!Int(value) || value != want)
            return false;
    }
    return true;
}

void AppendText(std::vector<std::int32_t>& image, const std::string& text) {
    for (char c : text)
        image.push_back(static_cast<std::int32_t>(static_cast<signed char>(c)));
    image.push_back(0);
}

}  // namespace anteater
