#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace anteater {

// Reads the ints of a back-log or scene image in order, never past its last
// element: every read says whether the element was there.
class CImageReader {
public:
    explicit CImageReader(const std::vector<std::int32_t>& image) : m_image(image) {}

    bool Int(std::int32_t& value);
    // A count: present and not negative.
    bool Count(std::int32_t& value);
    // A text stored one element per byte up to a 0 element; each byte is the
    // element's low byte, and the text ends at the first byte that is 0.
    bool Text(std::string& text);
    // The five header elements.
    bool Header(const std::int32_t (&expected)[5]);
    bool AtEnd() const { return m_next == m_image.size(); }
    std::size_t Left() const { return m_image.size() - m_next; }

private:
    const std::vector<std::int32_t>& m_image;
    std::size_t m_next = 0;
};

// The other way: texts one element per byte (as a signed char) and a 0.
void AppendText(std::vector<std::int32_t>& image, const std::string& text);

}  // namespace anteater
