#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/shader_archive_writer.h"

// Builds "SLK" shader archives for the tests with the program's writer
// (graphics/shader_archive_writer.h). Entries are written in the order added
// (a repeated key is written again, as the format allows); the fields the
// reader checks can be overridden to make damaged archives.
namespace testsupport {

class CSLKWriter {
public:
    struct Entry : graphengine::ShaderArchiveEntry {
        // Replace what the record says; the data is still written.
        std::optional<std::int32_t> offset;
        std::optional<std::int32_t> storedSize;
    };

    struct Layout {
        // Four bytes are written: the text, cut or padded with zero bytes.
        std::string magic = std::string("SLK", 3);
        std::int32_t version = 2;
        std::optional<std::int32_t> indexLength;
        std::optional<std::int32_t> entryCount;
    };

    // Kind 0: the bytes as they are.
    Entry& AddStored(std::uint32_t key, const std::vector<std::uint8_t>& bytes);
    // Kind 1: one zlib stream of the bytes; the unpacked size is their size.
    Entry& AddZlib(std::uint32_t key, const std::vector<std::uint8_t>& bytes);
    // Any kind with the data and unpacked size as given.
    Entry& AddRaw(std::uint32_t key, std::int32_t kind, const std::vector<std::uint8_t>& data,
                  std::int32_t unpackedSize);
    Layout& GetLayout() { return m_layout; }

    std::vector<std::uint8_t> Build() const;
    // Writes Build() to a host path (UTF-8, '/').
    bool Save(const std::string& hostPath) const;

private:
    Entry& Add(const graphengine::ShaderArchiveEntry& entry);

    std::vector<Entry> m_entries;
    Layout m_layout;
};

}  // namespace testsupport
