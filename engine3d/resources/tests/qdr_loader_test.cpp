/*
 * Checks the QDR archive reader against archives made by a test writer, both sound ones and ones
 * damaged in chosen fields. A damaged table fails the open, while a damaged body fails just its
 * own read and leaves the other entries usable. Names are looked up without regard to ASCII case,
 * and an entry may be a link to another. Damage is reported as a single debug text with the file
 * or entry name and a reason, while the recorder's other list of texts stays empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine3d/resources/qdr_loader.h"
#include "engine3d/resources/tests/test_images.h"
#include "foundation/text/sjis_literal.h"
#include "platform/dialog/box_recorder.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"
#include "testing/writer_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Entry = testsupport::CQDRWriter::Entry;
using Layout = testsupport::CQDRWriter::Layout;

using engine3dtest::B;

// An entry with some fields changed.
template <class Change>
Entry With(Entry entry, Change change) {
    change(entry);
    return entry;
}

// The link has an empty body of its own, which is what a link to a link ends up reading.
Entry LinkEntry(const std::string& name, const std::string& target) {
    return With(Entry(name, {}), [&](Entry& e) { e.link = target; });
}

// Builds a changed layout in one expression, so that it can stand inside a table of cases.
template <class Change>
Layout LayoutWith(Change change) {
    Layout layout;
    change(layout);
    return layout;
}

// The body of an entry, or "<null>".
std::string Body(sealengine::CQDRLoader& loader, const std::string& name) {
    // Get hands over a reference that must be released, so the bytes are copied into the string
    // first.
    IMemory* block = loader.Get(name);
    if (!block)
        return "<null>";
    std::string text(reinterpret_cast<const char*>(block->GetBuffer()), block->GetSize());
    block->Release();
    return text;
}

class QDRLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // Writes the archive and opens it.
    bool Open(const Bytes& archive) {
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function returns bool.
        EXPECT_TRUE(testsupport::WriteHostFile(m_folder.Host("3DData.red"), archive));
        return m_loader.Open(m_folder.System("3DData.red"));
    }

    testsupport::TempFolder m_folder;
    // A test may open several archives with this one loader, so each Open has to replace the table
    // of the one before.
    sealengine::CQDRLoader m_loader;
    platform::dialog::CBoxRecorder m_recorder;
};

TEST_F(QDRLoaderTest, EntriesOfEveryVersion) {
    // "ク" is 0x83 0x4E: a trail byte in 'A'..'Z' that lower-casing must leave.
    const std::string texture = common::SJ("テクスチャ\\ク.PNG");
    // Only the ASCII extension differs in case, and it must still match. Lowering 0x4E as if it
    // were a letter would add 0x20 and give 0x6E, the trail byte tried further down.
    const std::string lowerTexture = common::SJ("テクスチャ\\ク.png");
    for (std::uint32_t version = 0; version <= 2; ++version) {
        // The number after the body is its storage kind: 0 packed, 1 empty, 2 stored as it is, 3
        // one the loader does not read. Zero.bin has a packed body but a packed size of 0, and
        // must read as empty. The first two names differ only in case, and the first one wins.
        std::vector<Entry> entries = {
            Entry("Model\\Body.POL", B("packed body"), 0),
            Entry("model\\body.pol", B("second of the same name")),
            Entry(texture, B("stored"), 2),
            Entry("Empty.bin", {}, 0),
            With(Entry("Zero.bin", B("not read"), 0), [](Entry& e) { e.packedSize = 0; }),
            Entry("Nothing.bin", {}, 1),
            Entry("Odd.bin", B("kind 3"), 3),
        };
        if (version == 2) {
            entries.push_back(LinkEntry("Link.pol", "MODEL\\BODY.pol"));
            entries.push_back(LinkEntry("LinkToLink.pol", "Link.pol"));
            entries.push_back(LinkEntry("Dangling.pol", "missing.pol"));
        }
        Layout layout;
        layout.version = version;
        // Version 1 gets its bodies in reverse order, so the loader has to go by each entry's
        // offset and cannot rely on table order.
        layout.bodiesReversed = version == 1;
        ASSERT_TRUE(Open(testsupport::CQDRWriter::Write(entries, layout))) << version;

        EXPECT_EQ(Body(m_loader, "MODEL\\body.pol"), "packed body") << version;  // the first of two
        EXPECT_EQ(Body(m_loader, lowerTexture), "stored") << version;
        // Had the trail byte been lowered, this other character would match.
        EXPECT_FALSE(m_loader.HasEntry(common::SJ("テクスチャ\\") + "\x83\x6E.png"));
        EXPECT_EQ(Body(m_loader, "empty.bin"), "") << version;
        EXPECT_EQ(Body(m_loader, "zero.bin"), "") << version;
        EXPECT_EQ(Body(m_loader, "nothing.BIN"), "") << version;
        // An entry of an unreadable kind is still listed, so a true HasEntry does not promise a
        // body.
        EXPECT_TRUE(m_loader.HasEntry("odd.bin"));
        EXPECT_EQ(Body(m_loader, "Odd.bin"), "<null>");
        EXPECT_FALSE(m_loader.HasEntry("absent.bin"));
        EXPECT_EQ(Body(m_loader, "absent.bin"), "<null>");
        EXPECT_FALSE(m_loader.IsLink("model\\body.pol"));
        if (version == 2) {
            EXPECT_TRUE(m_loader.IsLink("link.pol"));
            EXPECT_EQ(m_loader.GetLinkName("LINK.pol"), "MODEL\\BODY.pol");  // as stored
            EXPECT_EQ(Body(m_loader, "Link.pol"), "packed body");
            // One step only: the target's own link is ignored, its own body read.
            EXPECT_EQ(Body(m_loader, "LinkToLink.pol"), "");
            // A link without a target still counts as an entry and as a link; it fails only when
            // its body is read.
            EXPECT_TRUE(m_loader.HasEntry("dangling.pol"));
            EXPECT_TRUE(m_loader.IsLink("dangling.pol"));
            EXPECT_EQ(Body(m_loader, "dangling.pol"), "<null>");
        }
        EXPECT_EQ(m_loader.GetLinkName("absent.pol"), "");
    }
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

TEST_F(QDRLoaderTest, DamagedTablesFailOpen) {
    const std::vector<Entry> entries = {Entry("a.bin", B("a")), Entry("b.bin", B("b"))};
    struct Case {
        const char* name;
        Layout layout;
        std::size_t cut;  // bytes kept; 0 for all
        const char* reason;
    };
    // Cuts count from the start of the file: 3 bytes end inside the magic, 10 inside the count,
    // and 12 + 12 + 3 = 27 inside a name. A count of 3 over two written entries sends the reader
    // past the table.
    const Case cases[] = {
        {"bad magic", LayoutWith([](Layout& l) { l.magic = "QDS"; }), 0, "no QDR archive"},
        {"long magic", LayoutWith([](Layout& l) { l.magic = "QDRX"; }), 0, "no QDR archive"},
        {"version 3", LayoutWith([](Layout& l) { l.version = 3; }), 0, "unknown version"},
        {"count past the table", LayoutWith([](Layout& l) { l.count = 3; }), 0, "the table is cut short"},
        {"cut in the magic", Layout(), 3, "no QDR archive"},
        {"cut in the count", Layout(), 10, "the table is cut short"},
        {"cut inside a name", Layout(), 12 + 12 + 3, "the table is cut short"},
    };
    for (const Case& c : cases) {
        Bytes archive = testsupport::CQDRWriter::Write(entries, c.layout);
        if (c.cut)
            archive.resize(c.cut);
        // Cleared for each case, so the single debug text expected below belongs to this open
        // alone.
        m_recorder.ClearRecorded();
        EXPECT_FALSE(Open(archive)) << c.name;
        EXPECT_EQ(Body(m_loader, "a.bin"), "<null>") << c.name;  // no path: nothing can be read
        const auto debug = m_recorder.RecordedDebugTexts();
        ASSERT_EQ(debug.size(), 1u) << c.name;
        EXPECT_NE(debug[0].find("3DData.red"), std::string::npos) << c.name;
        EXPECT_NE(debug[0].find(c.reason), std::string::npos) << c.name << ": " << debug[0];
    }
    EXPECT_FALSE(m_loader.Open(m_folder.System("none.red")));

    // A negative count means no entries.
    EXPECT_TRUE(Open(testsupport::CQDRWriter::Write(entries, LayoutWith([](Layout& l) { l.count = -1; }))));
    // Both entries are in the file, but the count of -1 keeps them out of the table.
    EXPECT_FALSE(m_loader.HasEntry("a.bin"));
}

TEST_F(QDRLoaderTest, DamagedBodiesGiveNullAndLeaveTheRest) {
    // The text is 42 bytes long, so the unpacked sizes 43 and 41 below are one too many and one
    // too few.
    const Bytes body = B("the body of the entry, long enough to pack");
    // Each spoiled entry differs from a good one in a single field. The offset 0xFFFFFFFF is the
    // largest a 32-bit field holds: adding a size to it in 32 bits would wrap to a small number
    // and seem to lie inside the file.
    std::vector<Entry> entries = {
        Entry("good.bin", body, 0),
        With(Entry("tag.bin", body, 0), [](Entry& e) { e.zlbTag = "ZLC"; }),
        With(Entry("zlbversion.bin", body, 0), [](Entry& e) { e.zlbVersion = 1; }),
        With(Entry("more.bin", body, 0), [](Entry& e) { e.unpackedSize = 43; }),
        With(Entry("less.bin", body, 0), [](Entry& e) { e.unpackedSize = 41; }),
        With(Entry("huge.bin", body, 0), [](Entry& e) { e.unpackedSize = 0xFFFFFFF0u; }),
        With(Entry("packedpast.bin", body, 0), [](Entry& e) { e.packedSize = 100000; }),
        With(Entry("offsetpast.bin", body), [](Entry& e) { e.offset = 1u << 20; }),
        Entry("offsetatend.bin", body),
        With(Entry("sizepast.bin", body), [](Entry& e) { e.size = 1u << 20; }),
        With(Entry("offsetpastz.bin", body, 0), [](Entry& e) { e.offset = 0xFFFFFFFFu; }),
        Entry("stored.bin", B("stored")),
    };
    Bytes archive = testsupport::CQDRWriter::Write(entries);
    // Opening succeeds although most bodies are spoiled, since that damage shows only on reading.
    ASSERT_TRUE(Open(archive));
    // The file's size is the offset just past the end.
    entries[8].offset = static_cast<std::uint32_t>(archive.size());
    ASSERT_TRUE(Open(testsupport::CQDRWriter::Write(entries)));

    const struct {
        const char* name;
        const char* reason;
    } refused[] = {
        {"tag.bin", "no ZLB body"},
        {"zlbversion.bin", "no ZLB body"},
        {"more.bin", "does not inflate to its unpacked size"},
        {"less.bin", "does not inflate to its unpacked size"},
        {"huge.bin", "more than the packed body can hold"},
        {"packedpast.bin", "runs past the end of the file"},
        {"offsetpast.bin", "starts past the end of the file"},
        {"offsetatend.bin", "starts past the end of the file"},
        {"sizepast.bin", "runs past the end of the file"},
        {"offsetpastz.bin", "starts past the end of the file"},
    };
    for (const auto& r : refused) {
        m_recorder.ClearRecorded();
        EXPECT_EQ(Body(m_loader, r.name), "<null>") << r.name;
        const auto debug = m_recorder.RecordedDebugTexts();
        ASSERT_EQ(debug.size(), 1u) << r.name;
        EXPECT_NE(debug[0].find(r.name), std::string::npos) << debug[0];
        EXPECT_NE(debug[0].find(r.reason), std::string::npos) << r.name << ": " << debug[0];
    }
    // Read from the same loader after ten refusals, which shows that a failed body does not
    // disturb later reads.
    EXPECT_EQ(Body(m_loader, "good.bin"), std::string(body.begin(), body.end()));
    EXPECT_EQ(Body(m_loader, "stored.bin"), "stored");
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

}  // namespace
