#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exfile {
class CDefineData;
class CDefineDataFactory;
class CTree;
}  // namespace exfile

// Builds compiled EX files for tests: a header block, then the records
// zlib-compressed and byte-scrambled. Records come from a store compiled from
// EX sources, or are made by hand; fields the reader checks can be
// overridden to make damaged files.
namespace testsupport {

class CEXCompiledWriter {
public:
    // The bytes of one record payload, for hand-made records.
    class CPayload {
    public:
        CPayload& U32(std::uint32_t value);
        CPayload& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
        CPayload& F32(float value);
        // A length, then the bytes (no NUL is added).
        CPayload& Text(const std::string& text);
        CPayload& Bytes(const std::vector<std::uint8_t>& bytes);
        const std::vector<std::uint8_t>& Get() const { return m_bytes; }

    private:
        std::vector<std::uint8_t> m_bytes;
    };

    // Damage knobs; unset fields follow from the records.
    struct Layout {
        std::string headerTag = "HEAD";
        std::string magic = "EXTF";
        std::uint32_t version = 1;
        std::optional<std::uint32_t> recordCount;
        std::optional<std::uint32_t> headerLength;
        std::vector<std::uint8_t> headerExtra;  // ignored bytes after the used ones
        std::string bodyTag = "DATA";
        std::optional<std::uint32_t> packedLength;
        std::optional<std::uint32_t> unpackedLength;
        // Replaces the scrambled, compressed records.
        std::optional<std::vector<std::uint8_t>> packedBody;
        std::vector<std::uint8_t> trailing;  // bytes after the packed body
    };

    // One record per top-level definition of the store, in store order:
    // tables with their formats and cells, arrays with their elements, trees
    // with their nodes and leaf values. False when a definition cannot be
    // written (a table whose rows differ in length).
    bool AddDefinitions(const exfile::CDefineDataFactory& factory);
    // Compiles EX source text (Shift-JIS) as the store does and adds its
    // definitions; false when it does not compile or cannot be written.
    bool AddSource(const std::string& source);
    void AddRecord(std::uint32_t kind, const std::vector<std::uint8_t>& payload);
    void AddRecord(std::uint32_t kind, const CPayload& payload) { AddRecord(kind, payload.Get()); }
    Layout& GetLayout() { return m_layout; }

    // The record area as the reader inflates it.
    std::vector<std::uint8_t> BuildRecords() const;
    // The whole file around these records (or around BuildRecords()).
    std::vector<std::uint8_t> Build() const;
    std::vector<std::uint8_t> BuildAround(const std::vector<std::uint8_t>& records) const;
    bool Save(const std::string& hostPath) const;

    // The body scramble on one byte: rotated by 8 minus its count of set
    // bits, left when that count is odd, right when even.
    static std::uint8_t ScrambleByte(std::uint8_t byte);

private:
    bool PutPayload(CPayload& out, const exfile::CDefineData& data, const std::string& name);
    bool PutRows(CPayload& out, const exfile::CDefineData& table);
    bool PutTreeNode(CPayload& out, const exfile::CTree& node);

    struct Record {
        std::uint32_t kind;
        std::vector<std::uint8_t> payload;
    };
    std::vector<Record> m_records;
    Layout m_layout;
};

}  // namespace testsupport
