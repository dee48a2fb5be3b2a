/*
 * Builds an archive in two steps, because a body's offset is unknown until the table's length is.
 * The table is first written with zeros for its numbers, the bodies are placed behind it, and then
 * the same entries are walked again to fill the numbers in. That second walk finds its place from
 * the name and link lengths, so it must step over exactly what the first one wrote.
 */
#include "testing/qdr_writer.h"

#include <cstring>

#include "engine3d/resources/qdr_data.h"
#include "testing/writer_support.h"

namespace testsupport {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Version 0 stores the name plainly; later versions XOR each byte with the reader's key but leave
// the closing zero as it is. Both forms take size + 1 bytes, which the fill-in pass in Write
// relies on.
void PutName(std::vector<std::uint8_t>& out, const std::string& name, std::uint32_t version) {
    if (version == 0) {
        PutText(out, name);
        return;
    }
    for (char byte : name)
        out.push_back(static_cast<std::uint8_t>(byte) ^ sealengine::kQDRNameKey);
    out.push_back(0);
}

// The bytes that stand at an entry's offset.
std::vector<std::uint8_t> Body(const CQDRWriter::Entry& entry) {
    if (entry.kind != 0)
        return entry.body;
    // With the default tag the head before the zlib stream is 16 bytes: 4 of text and three 32-bit
    // numbers.
    const std::vector<std::uint8_t> packed = ZlibCompress(entry.body);
    std::vector<std::uint8_t> out;
    PutText(out, entry.zlbTag);
    PutU32(out, entry.zlbVersion);
    PutU32(out, entry.unpackedSize.value_or(static_cast<std::uint32_t>(entry.body.size())));
    PutU32(out,
           static_cast<std::uint32_t>(entry.packedSize.value_or(static_cast<std::int32_t>(packed.size()))));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

}  // namespace

std::vector<std::uint8_t> CQDRWriter::Write(const std::vector<Entry>& entries, const Layout& layout) {
    std::vector<std::vector<std::uint8_t>> bodies;
    std::vector<std::uint8_t> table;
    for (const Entry& entry : entries) {
        bodies.push_back(entry.link.empty() ? Body(entry) : std::vector<std::uint8_t>());
        PutU32(table, 0);
        PutU32(table, 0);
        PutU32(table, 0);
        PutName(table, entry.name, layout.version);
        if (layout.version >= 2)
            PutName(table, entry.link, layout.version);
    }

    std::vector<std::uint8_t> out;
    PutText(out, layout.magic);
    PutU32(out, layout.version);
    PutU32(out, static_cast<std::uint32_t>(layout.count.value_or(static_cast<std::int32_t>(entries.size()))));
    const std::size_t tableStart = out.size();
    out.insert(out.end(), table.begin(), table.end());

    std::vector<std::uint32_t> offsets(entries.size(), 0);
    auto place = [&](std::size_t i) {
        // An empty stored body, or a linked one, takes no room and keeps offset 0. Entries of kind
        // 0 go on even when a link has left them without bytes, and so get a real offset.
        if (bodies[i].empty() && entries[i].kind != 0)
            return;
        if (layout.bodiesReversed)
            out.insert(out.end(), 3, 0xCC);
        // Taken after the filler, so it points at the body itself, counted from the start of the
        // archive. With default settings, one entry named "a.x" has a 12-byte header and a 17-byte
        // record before it, giving 29.
        offsets[i] = static_cast<std::uint32_t>(out.size());
        out.insert(out.end(), bodies[i].begin(), bodies[i].end());
    };
    if (layout.bodiesReversed) {
        // The test comes before the decrement takes effect in the body, so two entries are visited
        // as 1, 0 and an empty list not at all, without the unsigned index wrapping into use.
        for (std::size_t i = entries.size(); i-- > 0;)
            place(i);
    } else {
        for (std::size_t i = 0; i < entries.size(); ++i)
            place(i);
    }

    // Fill in the table's numbers now that the bodies have their places.
    std::size_t at = tableStart;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        // The size is the length of entry.body, so for kind 0 it is the unpacked length, not that
        // of the bytes at the offset.
        const std::uint32_t numbers[3] = {entry.offset.value_or(offsets[i]),
                                          entry.size.value_or(static_cast<std::uint32_t>(entry.body.size())),
                                          entry.kind};
        for (std::uint32_t number : numbers) {
            for (int b = 0; b < 4; ++b)
                out[at++] = static_cast<std::uint8_t>(number >> (8 * b));
        }
        // The 12 number bytes are already behind; this steps over the name and its zero to the
        // link or the next record.
        at += entry.name.size() + 1;
        if (layout.version >= 2)
            at += entry.link.size() + 1;
    }
    return out;
}

}  // namespace testsupport
