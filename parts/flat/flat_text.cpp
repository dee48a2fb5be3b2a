/*
 * Reads padded text fields out of a record and brings names to one separator, so that both slash
 * spellings of a name compare equal.
 */
#include "parts/flat/flat_text.h"

#include <cstdint>

#include "foundation/files/file_image_analyser.h"

namespace partsengine {

bool ReadFlatText(fileimage::CFileImageAnalyser& reader, std::string& text) {
    const std::uint8_t* start = reader.GetCursor();
    std::int32_t length = 0;
    if (!reader.ReadInt(length))
        return false;
    // A length of 5 gives 8; 0xFFFFFFFF gives 0x100000000, which fails the range check, where
    // 32-bit arithmetic would wrap to 0.
    const std::uint64_t padded = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(length)) + 3) & ~3ULL;
    if (padded > reader.GetRemaining() || !reader.ReadString(text, static_cast<std::size_t>(padded))) {
        // The cursor goes back to the length field, so a refused text consumes nothing.
        reader.SetCursor(start);
        return false;
    }
    return true;
}

std::string NormalizeFlatName(const std::string& name) {
    std::string out = name;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(out[i]);
        if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF)) {
            ++i;  // the trail byte stays
        } else if (out[i] == '/') {
            out[i] = '\\';
        }
    }
    return out;
}

}  // namespace partsengine
