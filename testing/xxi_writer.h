#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Builds XXI table files for tests in their two stored forms.
namespace testsupport {

// The text form: every byte of the Shift-JIS text with its 4-bit halves exchanged.
std::vector<std::uint8_t> EncodeXXIText(const std::string& text);

// The binary "XI2" form. The counts follow from the rows and keys unless set.
class CXXIBinaryWriter {
public:
    struct Row {
        std::vector<std::uint32_t> dwords;
        std::vector<std::string> strings;
    };

    std::string magic = "XI2";
    std::int32_t version = 1;
    std::vector<Row> rows;
    std::vector<std::pair<std::string, std::uint32_t>> keys;
    // Counts written in place of the real ones; the cells written stay the real ones.
    std::optional<std::int32_t> linkCount;
    std::optional<std::int32_t> dwordCount;
    std::optional<std::int32_t> stringCount;
    std::optional<std::int32_t> keyCount;

    std::vector<std::uint8_t> Build() const;
};

}  // namespace testsupport
