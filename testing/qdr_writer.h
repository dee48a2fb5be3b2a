#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds 3D data archives ("QDR", versions 0 to 2) for tests, in the layout
// the 3D engine's archive reader expects, with names scrambled by the
// reader's own constant. Fields the reader checks can be overridden to make
// damaged archives.
namespace testsupport {

class CQDRWriter {
public:
    struct Entry {
        Entry() = default;
        Entry(std::string entryName, std::vector<std::uint8_t> entryBody, std::uint32_t entryKind = 1)
            : name(std::move(entryName)), body(std::move(entryBody)), kind(entryKind) {}

        std::string name;  // Shift-JIS
        std::vector<std::uint8_t> body;
        // 0: a "ZLB" body packed from `body`; 1 or 2: stored; others as given.
        std::uint32_t kind = 1;
        // Version 2 only; an entry with a link gets no body of its own.
        std::string link;
        // Replace what the table or the ZLB head says; the body is still written.
        std::optional<std::uint32_t> offset;
        std::optional<std::uint32_t> size;
        std::string zlbTag = "ZLB";
        std::uint32_t zlbVersion = 0;
        std::optional<std::uint32_t> unpackedSize;
        std::optional<std::int32_t> packedSize;
    };

    struct Layout {
        std::string magic = "QDR";
        std::uint32_t version = 2;
        // Replaces the entry count of the table.
        std::optional<std::int32_t> count;
        // Bodies go after the table in reverse order with filler between, so
        // that nothing follows the table's order.
        bool bodiesReversed = false;
    };

    static std::vector<std::uint8_t> Write(const std::vector<Entry>& entries, const Layout& layout);
    static std::vector<std::uint8_t> Write(const std::vector<Entry>& entries) {
        return Write(entries, Layout());
    }
};

}  // namespace testsupport
