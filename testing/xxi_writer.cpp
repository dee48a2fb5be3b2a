/*
 * Serialises test tables to bytes, either as nibble-swapped text or as a binary image that a file
 * image maker accumulates in write order. No input is validated, so a test can state counts that
 * contradict the cells.
 */
#include "testing/xxi_writer.h"

#include "foundation/files/file_image_maker.h"

namespace testsupport {

std::vector<std::uint8_t> EncodeXXIText(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (char c : text) {
        // Made unsigned first: a Shift-JIS lead byte can be a negative char, whose right shift
        // would drag sign bits in. 'A' (0x41) becomes 0x14; encoding twice restores the text.
        const auto b = static_cast<std::uint8_t>(c);
        bytes.push_back(static_cast<std::uint8_t>((b << 4 | b >> 4) & 0xFF));
    }
    return bytes;
}

std::vector<std::uint8_t> CXXIBinaryWriter::Build() const {
    fileimage::CFileImageMaker image;
    image.WriteString(magic);
    // The first row alone sets both column counts, while the loops below write each row's own
    // cells, so rows should be equally long unless a mismatch is wanted.
    const std::size_t dwords = rows.empty() ? 0 : rows.front().dwords.size();
    const std::size_t strings = rows.empty() ? 0 : rows.front().strings.size();
    image.WriteInt(version);
    image.WriteInt(linkCount.value_or(static_cast<std::int32_t>(rows.size())));
    image.WriteInt(dwordCount.value_or(static_cast<std::int32_t>(dwords)));
    image.WriteInt(stringCount.value_or(static_cast<std::int32_t>(strings)));
    image.WriteInt(keyCount.value_or(static_cast<std::int32_t>(keys.size())));
    // Cells are grouped by kind, not by row: two rows of 3 dwords and 1 string give six integers,
    // then two strings.
    for (const Row& row : rows) {
        for (std::uint32_t value : row.dwords)
            image.WriteInt(static_cast<std::int32_t>(value));
    }
    for (const Row& row : rows) {
        for (const std::string& text : row.strings)
            image.WriteString(text);
    }
    for (const auto& [key, value] : keys) {
        image.WriteString(key);
        image.WriteInt(static_cast<std::int32_t>(value));
    }
    return image.GetVector();
}

}  // namespace testsupport
