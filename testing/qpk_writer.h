#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/writer_support.h"

// Builds QPK archives for tests, in the layout the archive reader expects.
// Fields the reader checks can be overridden to make damaged archives.
namespace testsupport {

class CQPKWriter {
public:
    struct Entry {
        std::string name;  // Shift-JIS
        std::vector<std::uint8_t> data;
        std::uint32_t valueA = 0;
        std::uint32_t valueB = 0;
        // Replace what the record says; the name, its filler (up to a multiple
        // of 4) and the data are still written as they are.
        std::optional<std::uint32_t> nameLength;
        std::optional<std::uint32_t> paddedLength;
        std::optional<std::uint32_t> offset;
        std::optional<std::uint32_t> size;
    };

    // Damage knobs; unset fields follow from the entries.
    struct Layout {
        std::string magic = "VeltoPak";
        std::uint32_t version = 2;
        std::uint32_t rebuilt = 1;
        std::optional<std::uint32_t> dataBase;
        std::optional<std::uint32_t> blockSize;
        std::optional<std::uint32_t> unpackedSize;
        std::optional<std::int32_t> entryCount;
        // Replaces the packed table (one zlib stream of the records).
        std::optional<std::vector<std::uint8_t>> packedTable;
    };

    Entry& Add(const std::string& name, const std::vector<std::uint8_t>& data);
    Entry& Add(const std::string& name, const std::string& text);
    Layout& GetLayout() { return m_layout; }

    // The unpacked entry table as the records say.
    std::vector<std::uint8_t> BuildTable() const;
    // The whole archive file.
    std::vector<std::uint8_t> Build() const;
    // Writes Build() to a host path (UTF-8, '/').
    bool Save(const std::string& hostPath) const;

    // One zlib stream of the bytes (default level), for tests that craft tables.
    static std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& bytes) {
        return ZlibCompress(bytes);
    }
    // Writes bytes to a host path.
    static bool WriteFile(const std::string& hostPath, const std::vector<std::uint8_t>& bytes) {
        return WriteHostFile(hostPath, bytes);
    }

private:
    std::vector<Entry> m_entries;
    Layout m_layout;
};

}  // namespace testsupport
