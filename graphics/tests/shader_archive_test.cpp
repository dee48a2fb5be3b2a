/*
 * Tests that CShaderArchive loads keyed shader blocks from memory or from a file and refuses
 * damaged input. CSLKWriter builds the archive bytes, with layout and entry fields open to damage;
 * a test loads them and reads entries back by key. A load that returns true need not leave
 * entries: an empty archive loads with kModeNone and then fails its reads. The parameterised
 * suites run their cases on both sources, and the plain tests at the end cover empty input,
 * reloading and a file that changes after loading.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/shader_archive.h"
#include "testing/slk_writer.h"
#include "testing/temp_folder.h"

namespace {

using graphengine::CShaderArchive;
using testsupport::CSLKWriter;

std::vector<std::uint8_t> BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A byte code block long enough for zlib to shrink it.
std::vector<std::uint8_t> Code(char seed, std::size_t size = 300) {
    // Seven byte values repeat from seed upwards, so Code('a', 9) is "abcdefgab"; this repetition
    // is what zlib needs to make the block smaller.
    std::vector<std::uint8_t> code(size);
    for (std::size_t i = 0; i < size; ++i)
        code[i] = static_cast<std::uint8_t>(seed + (i % 7));
    return code;
}

enum class Source { kMemory, kFile };

// Every archive case runs on a memory archive and on an archive file.
class ShaderArchiveTest : public ::testing::TestWithParam<Source> {
protected:
    // Returns the archive's own result, so that tests can expect a refusal. The file branch writes
    // to the same name each time, so a test that loads several archives replaces the file. EXPECT
    // is used because ASSERT needs a function returning void.
    bool Load(const std::vector<std::uint8_t>& bytes) {
        if (GetParam() == Source::kMemory)
            return m_archive.LoadMemory(bytes.data(), bytes.size());
        EXPECT_TRUE(m_folder.Ok());
        EXPECT_TRUE(m_folder.Write("Shader.slk", bytes));
        return m_archive.LoadFile(m_folder.System("Shader.slk"));
    }
    int LoadedMode() const {
        return GetParam() == Source::kMemory ? CShaderArchive::kModeMemory : CShaderArchive::kModeFile;
    }

    // Declared before m_archive and so destroyed after it: the archive is gone before the folder
    // that holds its file.
    testsupport::TempFolder m_folder{"shader-archive"};
    CShaderArchive m_archive;
    std::vector<std::uint8_t> m_out;
};

TEST_P(ShaderArchiveTest, StoredAndZlibEntriesReadBackAndALaterKeyWins) {
    CSLKWriter writer;
    writer.AddStored(7, Code('a'));
    writer.AddZlib(0x80000001u, Code('b', 5000));
    writer.AddStored(9, BytesOf("first"));
    writer.AddZlib(9, Code('c'));
    ASSERT_TRUE(Load(writer.Build()));
    EXPECT_EQ(m_archive.GetMode(), LoadedMode());

    ASSERT_TRUE(m_archive.Read(7, m_out));
    EXPECT_EQ(m_out, Code('a'));
    ASSERT_TRUE(m_archive.Read(0x80000001u, m_out));
    EXPECT_EQ(m_out, Code('b', 5000));
    ASSERT_TRUE(m_archive.Read(9, m_out));
    EXPECT_EQ(m_out, Code('c'));
    EXPECT_FALSE(m_archive.Read(8, m_out));
}

TEST_P(ShaderArchiveTest, BadMagicOrVersionIsRefused) {
    CSLKWriter version1;
    // Each of the two archives has one wrong field beside a good entry, so that the refusal can be
    // put down to that field.
    version1.GetLayout().version = 1;
    version1.AddStored(1, BytesOf("x"));
    EXPECT_FALSE(Load(version1.Build()));
    EXPECT_EQ(m_archive.GetMode(), CShaderArchive::kModeNone);

    CSLKWriter longMagic;
    longMagic.GetLayout().magic = "SLKX";
    longMagic.AddStored(1, BytesOf("x"));
    EXPECT_FALSE(Load(longMagic.Build()));
}

TEST_P(ShaderArchiveTest, AnIndexLengthOfZeroOrLessLoadsEmpty) {
    // INT32_MIN is tried as well because it can't be negated in 32 bits, and a conversion to
    // unsigned would turn it or -1 into a huge length.
    for (std::int32_t length : {0, -1, INT32_MIN}) {
        CSLKWriter writer;
        writer.GetLayout().indexLength = length;
        writer.AddStored(1, BytesOf("x"));
        ASSERT_TRUE(Load(writer.Build())) << length;
        EXPECT_EQ(m_archive.GetMode(), CShaderArchive::kModeNone);
        EXPECT_FALSE(m_archive.Read(1, m_out));
    }
}

TEST_P(ShaderArchiveTest, AnIndexThatDoesNotFitIsRefused) {
    CSLKWriter tooLong;
    tooLong.AddStored(1, BytesOf("x"));
    tooLong.GetLayout().indexLength = 0x7FFFFFFF;
    EXPECT_FALSE(Load(tooLong.Build()));

    // More entries than the index length holds.
    CSLKWriter tooMany;
    tooMany.AddStored(1, BytesOf("x"));
    tooMany.GetLayout().entryCount = 2;
    EXPECT_FALSE(Load(tooMany.Build()));
    // At 20 bytes an entry this count needs about 43 GB. In 32-bit arithmetic the product wraps to
    // -20, which would pass a check that only asks whether the entries exceed the index.
    tooMany.GetLayout().entryCount = 0x7FFFFFFF;
    EXPECT_FALSE(Load(tooMany.Build()));
    EXPECT_EQ(m_archive.GetMode(), CShaderArchive::kModeNone);

    // A count of 0 or below is an archive without entries.
    CSLKWriter none;
    none.AddStored(1, BytesOf("x"));
    none.GetLayout().entryCount = -3;
    ASSERT_TRUE(Load(none.Build()));
    EXPECT_FALSE(m_archive.Read(1, m_out));
}

// Every prefix of a good archive either fails to load or fails its reads,
// and never reads past what is there.
TEST_P(ShaderArchiveTest, TruncatedArchivesFailCleanly) {
    CSLKWriter writer;
    writer.AddStored(1, Code('s'));
    writer.AddZlib(2, Code('z'));
    std::vector<std::uint8_t> whole = writer.Build();
    // Header, entry count and two entries: 12 + 4 + 2 × 20 = 56 bytes. From there on a prefix
    // loads, because loading checks the index and not the data behind it; missing data shows when
    // an entry is read.
    const std::size_t indexEnd =
        graphengine::kShaderArchiveHeaderSize + 4 + 2 * graphengine::kShaderArchiveEntrySize;
    // Starts at 1 because an empty block loads successfully, and stops before the whole archive,
    // so at least one byte is missing and the two reads can't both succeed.
    for (std::size_t size = 1; size < whole.size(); ++size) {
        std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        bool loaded = Load(prefix);
        EXPECT_EQ(loaded, size >= indexEnd) << size;
        EXPECT_FALSE(m_archive.Read(1, m_out) && m_archive.Read(2, m_out)) << size;
    }
}

// One way to damage an entry. An empty optional keeps the writer's own value, so a case changes
// just the fields it is about.
struct BadEntry {
    const char* name;
    std::int32_t kind;
    std::optional<std::int32_t> offset;
    std::optional<std::int32_t> storedSize;
    std::optional<std::int32_t> unpackedSize;  // for the zlib entry; stored entries keep theirs
};

class ShaderArchiveBadEntryTest : public ::testing::TestWithParam<std::tuple<Source, BadEntry>> {};

// Each damaged entry sits in an archive with a good entry beside it: the
// damaged one fails, the good one still reads.
TEST_P(ShaderArchiveBadEntryTest, CannotBeRead) {
    auto [source, bad] = GetParam();
    CSLKWriter writer;
    std::vector<std::uint8_t> code = Code('q', 2000);
    // The reference is used only until the next entry is added: all damage is done before
    // AddStored, which may move the writer's entries.
    CSLKWriter::Entry& entry = bad.kind == graphengine::kShaderEntryZlib
                                   ? writer.AddZlib(5, code)
                                   : writer.AddRaw(5, bad.kind, code, 2000);
    entry.offset = bad.offset;
    entry.storedSize = bad.storedSize;
    if (bad.unpackedSize)
        entry.unpackedSize = *bad.unpackedSize;
    writer.AddStored(6, BytesOf("good"));
    std::vector<std::uint8_t> bytes = writer.Build();

    testsupport::TempFolder folder{"shader-archive"};
    CShaderArchive archive;
    if (source == Source::kMemory) {
        ASSERT_TRUE(archive.LoadMemory(bytes.data(), bytes.size()));
    } else {
        ASSERT_TRUE(folder.Write("a.slk", bytes));
        ASSERT_TRUE(archive.LoadFile(folder.System("a.slk")));
    }
    // Starts with other content, so the comparison with "good" also shows that a read replaces the
    // buffer instead of appending to it.
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_FALSE(archive.Read(5, out));
    ASSERT_TRUE(archive.Read(6, out));
    EXPECT_EQ(out, BytesOf("good"));
}

// The sum is 2060, the first offset behind the archive. StoredPastTheEnd rests on the same layout:
// data starting at 56 with a size of 2005 ends at 2061, one byte too far.
const std::size_t kArchiveEnd = 12 + 4 + 2 * 20 + 2000 + 4;  // with a stored entry of 2000 bytes

const BadEntry kBadEntries[] = {
    {"Kind2", 2, {}, {}, {}},
    {"KindMinus1", -1, {}, {}, {}},
    {"StoredPastTheEnd", 0, {}, 2001 + 4, {}},
    {"StoredOffsetPastTheEnd", 0, static_cast<std::int32_t>(kArchiveEnd), {}, {}},
    {"StoredOffsetNegative", 0, -4, {}, {}},
    {"StoredSizeZero", 0, {}, 0, {}},
    {"StoredSizeNegative", 0, {}, -1, {}},
    // offset + size passes 2^32 only in 32-bit arithmetic: it must not wrap.
    {"StoredEndWrapsIn32Bits", 0, 0x7FFFFFFF, 0x7FFFFFFF, {}},
    {"ZlibPastTheEnd", 1, {}, 100000, {}},
    {"ZlibEndWrapsIn32Bits", 1, 0x7FFFFFF0, 0x7FFFFFF0, {}},
    {"ZlibOffsetNegative", 1, INT32_MIN, {}, {}},
    {"ZlibStoredSizeZero", 1, {}, 0, {}},
    {"ZlibUnpackedZero", 1, {}, {}, 0},
    {"ZlibUnpackedNegative", 1, {}, {}, -5},
    {"ZlibUnpackedShort", 1, {}, {}, 1999},
    {"ZlibUnpackedLong", 1, {}, {}, 2001},
    // More than zlib can make of the stored bytes: refused before allocating.
    {"ZlibUnpackedAboveRatio", 1, {}, 1, 0x7FFFFFFF},
};

// Combines 17 damaged entries with both sources into 34 tests. Googletest needs a unique name of
// letters, digits and underscores for each, such as MemoryKind2 and FileKind2.
INSTANTIATE_TEST_SUITE_P(Cases, ShaderArchiveBadEntryTest,
                         ::testing::Combine(::testing::Values(Source::kMemory, Source::kFile),
                                            ::testing::ValuesIn(kBadEntries)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == Source::kMemory ? "Memory"
                                                                                           : "File") +
                                    std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Sources, ShaderArchiveTest, ::testing::Values(Source::kMemory, Source::kFile),
                         [](const auto& info) { return info.param == Source::kMemory ? "Memory" : "File"; });

TEST(ShaderArchive, EmptyBlockLoadsEmptyAndMissingFileFails) {
    CShaderArchive archive;
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(archive.LoadMemory(nullptr, 0));
    EXPECT_EQ(archive.GetMode(), CShaderArchive::kModeNone);
    EXPECT_FALSE(archive.Read(0, out));

    testsupport::TempFolder folder{"shader-archive"};
    EXPECT_FALSE(archive.LoadFile(folder.System("missing.slk")));
}

TEST(ShaderArchive, ALoadForgetsWhatWasLoadedBefore) {
    CSLKWriter first;
    first.AddStored(1, BytesOf("one"));
    std::vector<std::uint8_t> bytes = first.Build();
    CShaderArchive archive;
    ASSERT_TRUE(archive.LoadMemory(bytes.data(), bytes.size()));
    // The version starts at byte 4, behind the magic. The refused load must also drop the entry
    // loaded before it, so key 1 no longer reads.
    std::vector<std::uint8_t> bad = bytes;
    bad[4] = 3;  // version 3
    EXPECT_FALSE(archive.LoadMemory(bad.data(), bad.size()));
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(archive.Read(1, out));
}

// A file archive reads from the file as it is at the time of the read.
TEST(ShaderArchive, FileShortenedAfterLoadingFailsItsReads) {
    CSLKWriter writer;
    writer.AddStored(1, Code('a'));
    std::vector<std::uint8_t> bytes = writer.Build();
    testsupport::TempFolder folder{"shader-archive"};
    ASSERT_TRUE(folder.Write("a.slk", bytes));
    CShaderArchive archive;
    ASSERT_TRUE(archive.LoadFile(folder.System("a.slk")));
    // Takes one byte off the only entry's data, leaving 299 of 300 with header and index whole.
    // The read must fail instead of handing out a short block.
    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(folder.Write("a.slk", bytes));
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(archive.Read(1, out));
}

}  // namespace
