/*
 * Builds archive files with CQPKWriter in a temporary game folder and reads them back through the
 * factory. A test saves a file, opens it by name under a number, then asks the archive object of
 * that number for entries, names and filtered lists. The base folder and the factory are reached
 * through free functions and outlive a single test, so the fixture sets both before each test and
 * undoes them afterwards. Broken files come in two ways: a table of chosen damages with the
 * message each must give, and a seeded series of random mutations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data_files/qpk/qpk_factory.h"
#include "data_files/qpk/qpk_file.h"
#include "data_files/qpk/qpk_names.h"
#include "foundation/files/file_path.h"
#include "platform/dialog/box_recorder.h"
#include "testing/qpk_writer.h"
#include "testing/temp_folder.h"

namespace {

using testsupport::CQPKWriter;

// Takes over the caller's reference and releases it, so the block must not be used after this
// call. A null block becomes "<null>", which lets a failed load show up as a plain text mismatch
// instead of a crash.
std::string Text(IMemory* block) {
    if (block == nullptr)
        return "<null>";
    std::string text(reinterpret_cast<const char*>(block->GetBuffer()),
                     static_cast<std::size_t>(block->GetSize()));
    block->Release();
    return text;
}

// A game folder of its own in a temporary folder, one factory, and a recorder
// of the debug output.
class QpkArchiveTest : public ::testing::Test {
protected:
    // The old base folder is saved before it is replaced, because TearDown has no other source for
    // it.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_savedBase = filesystem::GetBaseFolderPath();
        // A trailing backslash on the base folder is removed before joining.
        filesystem::SetBaseFolderPath(m_folder.System());
        qpkfactory::Create();
        ASSERT_NE(qpkfactory::GetFactory(), nullptr);
    }

    void TearDown() override {
        qpkfactory::Destroy();
        filesystem::SetBaseFolderPath(m_savedBase);
    }

    // A failed ASSERT here leaves only this helper. The calling test is marked as failed but runs
    // on.
    void Save(const std::string& hostName, const CQPKWriter& writer) {
        ASSERT_TRUE(m_folder.Write(hostName, writer.Build()));
    }
    void SaveBytes(const std::string& hostName, const std::vector<std::uint8_t>& bytes) {
        ASSERT_TRUE(m_folder.Write(hostName, bytes));
    }
    // The archive path that the messages name.
    std::string GamePath(const std::string& name) const { return m_folder.System(name); }

    qpkfactory::CQPKFactory* Factory() { return qpkfactory::GetFactory(); }

    // The recorder is not cleared in this fixture, so a comparison covers the output of the whole
    // test so far.
    std::vector<std::string> Debug() const { return m_recorder.RecordedDebugTexts(); }

    // The expected texts are compared whole, including the brackets round the path and the closing
    // newline.
    static std::string OpenMessage(const std::string& path) {
        return "QPKファイルのオープンに失敗しました。【" + path + "】\n";
    }
    static std::string HeaderMessage(const std::string& path) {
        return "QPKファイルのヘッダ解析に失敗しました。【" + path + "】\n";
    }
    static std::string EntryMessage(const std::string& path) {
        return "QPKファイルのファイルインフォ解析に失敗しました。【" + path + "】\n";
    }

    testsupport::TempFolder m_folder{"qpk-test"};
    std::string m_savedBase;
    platform::dialog::CBoxRecorder m_recorder;
};

TEST(QpkKeyTest, KeysCutExtensionLowerCaseAndTurnSlashes) {
    struct Case {
        const char* name;
        const char* key;
    };
    // Only the last extension goes: "a.b.c" gives "a.b". In "data.old/bg" the cut comes before the
    // slash is turned, so the dot after "data" counts as the start of an extension and ".old/bg"
    // is dropped as a whole.
    const Case cases[] = {
        {"Bg\\A.PNG", "bg\\a"},
        {"bg/a.qnt", "bg\\a"},
        {"data.old/bg", "data"},  // only '\' ends the folder part when the extension is cut
        {"data.old\\bg", "data.old\\bg"},
        {"noext", "noext"},
        {"a.b.c", "a.b"},
        {"", ""},
        // 0x83 0x5C is one character: its second byte is no separator, so the
        // extension after it is still cut.
        {"\x83\x5C.PNG", "\x83\x5C"},
        // The second byte of a double-byte character is never lower-cased
        // nor turned into a backslash.
        {"\x82\x41Z", "\x82\x41z"},
        {"\x81/x/Y", "\x81/x\\y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qpkfactory::MakeKey(c.name), c.key) << c.name;
}

// Both archives are opened under number 2 and their entries merge by key. "BG/A.qnt" and
// "bg\a.qnt" both give the key "bg\a", so the later archive's bytes win.
TEST_F(QpkArchiveTest, LaterArchiveOverridesEntriesOfTheSameKey) {
    CQPKWriter base;
    base.Add("bg\\a.qnt", "old bytes");
    base.Add("bg\\b.png", "bee");
    base.Add("se/hit.ogg", "hit");
    Save("base.qpk", base);
    CQPKWriter patch;
    // Add returns the entry it made, so a field can be changed before the file is built.
    patch.Add("BG/A.qnt", "new bytes").valueA = 7;
    std::filesystem::create_directories(m_folder.Host("patch"));
    Save("patch/fix.qpk", patch);

    // A name without an extension finds base.qpk.
    ASSERT_TRUE(Factory()->Open(2, "base"));
    ASSERT_TRUE(Factory()->Open(2, "patch\\fix.dat"));  // extension replaced, sub-folder kept
    IQPKFile* archive = Factory()->Get(2);
    ASSERT_NE(archive, nullptr);

    EXPECT_EQ(Text(archive->Load("BG/A")), "new bytes");
    // The extension asked for plays no part: "a.other" is cut to the same key as "a.qnt".
    EXPECT_EQ(Text(archive->Load("bg\\a.other")), "new bytes");
    EXPECT_EQ(Text(archive->Load("Bg\\B.PNG")), "bee");
    EXPECT_EQ(Text(archive->Load("SE\\HIT")), "hit");
    EXPECT_EQ(archive->Load("bg\\c"), nullptr);
    EXPECT_TRUE(archive->Exists("Bg\\A.PNG"));
    EXPECT_TRUE(archive->Exists("se/hit"));
    // "bg" is only the folder part of some keys, not a key itself.
    EXPECT_FALSE(archive->Exists("bg"));

    // Three entries and one override leave three keys, not four. Valid indexes are 0 to 2, and on
    // either side of them GetName gives null.
    ASSERT_EQ(archive->GetNumof(), 3);
    EXPECT_STREQ(archive->GetName(0), "bg\\a");
    EXPECT_STREQ(archive->GetName(1), "bg\\b");
    EXPECT_STREQ(archive->GetName(2), "se\\hit");
    EXPECT_EQ(archive->GetName(-1), nullptr);
    EXPECT_EQ(archive->GetName(3), nullptr);
    EXPECT_TRUE(Debug().empty());
}

// A name counts as opened only after a successful open, so the failed "late" can be tried again
// once its file exists.
TEST_F(QpkArchiveTest, SameNameOpensOnceAndFailedOpensAreRetried) {
    EXPECT_FALSE(Factory()->Open(3, "late"));
    EXPECT_EQ(Debug(), std::vector<std::string>{OpenMessage(GamePath("late.qpk"))});
    // Get hands out an archive object even though the open failed; it simply has no entries.
    IQPKFile* archive = Factory()->Get(3);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->GetNumof(), 0);

    CQPKWriter first;
    first.Add("one", "1");
    Save("late.qpk", first);
    ASSERT_TRUE(Factory()->Open(3, "late"));
    // The retry fills the object that was handed out before, so pointers obtained from Get stay
    // good across opens.
    EXPECT_EQ(Factory()->Get(3), archive);

    // The same name is not read again; another spelling is a new archive name.
    CQPKWriter second;
    second.Add("two", "2");
    // The file on disk now holds only "two", so any sight of that key proves a fresh read.
    Save("late.qpk", second);
    EXPECT_TRUE(Factory()->Open(3, "late"));
    EXPECT_FALSE(archive->Exists("two"));
    // "late.qpk" leads to the same file as "late" but is compared as a different name, so the file
    // is read again. Its entries are added to those already there, which is why "one" survives
    // although the file no longer holds it.
    EXPECT_TRUE(Factory()->Open(3, "late.qpk"));
    EXPECT_TRUE(archive->Exists("two"));
    EXPECT_TRUE(archive->Exists("one"));
}

// An archive with no entries opens successfully, and an entry with no bytes is still an entry.
TEST_F(QpkArchiveTest, EmptyAndZeroSizedEntries) {
    CQPKWriter empty;
    Save("empty.qpk", empty);
    ASSERT_TRUE(Factory()->Open(4, "empty"));
    EXPECT_EQ(Factory()->Get(4)->GetNumof(), 0);

    CQPKWriter writer;
    writer.Add("data", "xyz");
    // An offset equal to the file size has to pass the range check when the size is 0; a check
    // that demanded an offset below the file size would refuse this entry.
    writer.Add("zero", std::string());  // its bytes begin at the very end of the file
    Save("zero.qpk", writer);
    ASSERT_TRUE(Factory()->Open(4, "zero"));
    IMemory* block = Factory()->Get(4)->Load("zero");
    // A block of size 0 means the entry exists and is empty, while null means that the load
    // failed.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetSize(), 0);
    block->Release();
    EXPECT_EQ(Text(Factory()->Get(4)->Load("data")), "xyz");
}

// The table of entries is kept from the open, but the bytes are fetched from disk at each Load, so
// the two can disagree when the file changes in between.
TEST_F(QpkArchiveTest, LoadReadsTheFileAnewAndFailsWhenItShrank) {
    CQPKWriter writer;
    writer.Add("a", "aaaa");
    writer.Add("b", "bbbb");
    Save("shrink.qpk", writer);
    ASSERT_TRUE(Factory()->Open(5, "shrink"));
    std::vector<std::uint8_t> bytes = writer.Build();
    // The four bytes of "b" come last in the file, so the cut leaves two of them. Load gives null
    // rather than a short block, and "a" in front of the cut is unharmed.
    bytes.resize(bytes.size() - 2);
    SaveBytes("shrink.qpk", bytes);
    IQPKFile* archive = Factory()->Get(5);
    EXPECT_EQ(Text(archive->Load("a")), "aaaa");
    EXPECT_EQ(archive->Load("b"), nullptr);
    // Exists asks only the kept table, so a true answer does not promise that Load will succeed.
    EXPECT_TRUE(archive->Exists("b"));
    std::filesystem::remove(m_folder.Host("shrink.qpk"));
    // With the file gone even the entry that loaded a moment ago fails, as no bytes were kept from
    // the earlier read.
    EXPECT_EQ(archive->Load("a"), nullptr);
}

// The List functions build a list inside the archive and return its length; GetListNumof and
// GetListName then read that list until the next filter replaces it.
TEST_F(QpkArchiveTest, ListingFiltersCompareKeys) {
    CQPKWriter writer;
    for (const char* name : {"bg/sky.png", "bg/sea.png", "chr/sea_girl.png", "x\\v1.2.dat", "bgm.ogg"}) {
        writer.Add(name, "-");
    }
    Save("list.qpk", writer);
    ASSERT_TRUE(Factory()->Open(6, "list"));
    IQPKFile* archive = Factory()->Get(6);

    // The filter runs first, as the argument of this call, so the list read here is the one just
    // built. The returned count is checked against GetListNumof before it bounds the loop.
    auto list = [archive](int count) {
        std::vector<std::string> names;
        EXPECT_EQ(archive->GetListNumof(), count);
        for (int i = 0; i < count; ++i)
            names.push_back(archive->GetListName(i));
        return names;
    };
    using Names = std::vector<std::string>;
    // An empty filter matches every key. The names come out in byte order, not in the order they
    // were added: "sea" before "sky", and "bg\sky" before "bgm" because '\' (0x5C) is below 'm'
    // (0x6D).
    EXPECT_EQ(list(archive->ListContaining("")),
              (Names{"bg\\sea", "bg\\sky", "bgm", "chr\\sea_girl", "x\\v1.2"}));
    // The filter goes through the same lower-casing and slash turning as a key, so "BG/" becomes
    // "bg\" and leaves out "bgm".
    EXPECT_EQ(list(archive->ListStartingWith("BG/")), (Names{"bg\\sea", "bg\\sky"}));
    EXPECT_EQ(list(archive->ListContaining("sea")), (Names{"bg\\sea", "chr\\sea_girl"}));
    // The filter loses its extension too: "SEA.bmp" is compared as "sea", which "chr\sea_girl"
    // contains but does not end with.
    EXPECT_EQ(list(archive->ListEndingWith("SEA.bmp")), (Names{"bg\\sea"}));
    // Keys are cut once more before the test, so "x\v1.2" is compared as "x\v1".
    EXPECT_EQ(list(archive->ListEndingWith("v1")), (Names{"x\\v1.2"}));
    // The final "2" of "x\v1.2" is cut off as an extension before the comparison, so nothing ends
    // with it.
    EXPECT_EQ(list(archive->ListEndingWith("2")), Names{});
    EXPECT_EQ(list(archive->ListStartingWith("nothing")), Names{});
    // The last filter matched nothing, so index 0 is already out of range. GetListName answers
    // that with an empty string, where GetName gives null.
    EXPECT_STREQ(archive->GetListName(0), "");
    EXPECT_STREQ(archive->GetListName(-1), "");
}

TEST_F(QpkArchiveTest, ArchiveNamesStayInsideTheGameFolder) {
    CQPKWriter writer;
    writer.Add("a", "a");
    // The base folder moves down to "game", which puts outside.qpk one level above it.
    std::filesystem::create_directories(m_folder.Host("game/sub"));
    Save("game/sub/in.qpk", writer);
    Save("outside.qpk", writer);
    filesystem::SetBaseFolderPath(m_folder.System("game"));

    EXPECT_TRUE(Factory()->Exists("sub\\in"));
    // Case and slash direction do not matter when a name is looked up on disk.
    EXPECT_TRUE(Factory()->Exists("SUB/IN.qpk"));
    std::filesystem::create_directories(m_folder.Host("game/dir.qpk"));
    EXPECT_FALSE(Factory()->Exists("dir"));  // a folder is no archive
    EXPECT_FALSE(Factory()->Exists("missing"));
    EXPECT_TRUE(Factory()->Open(7, "sub/in"));

    // The names try to leave by a parent step, a parent step behind a real folder, a forward
    // slash, a leading separator and a drive prefix. In "sub\..\..\outside" one step down and two
    // up end above the base folder. That file does exist, so the refusal comes from the form of
    // the name and not from a missing file.
    for (const char* name : {"..\\outside", "sub\\..\\..\\outside", "../outside", "\\outside", "C:outside"}) {
        EXPECT_FALSE(Factory()->Exists(name)) << name;
        EXPECT_FALSE(Factory()->Open(8, name)) << name;
    }
    // The refused opens added nothing under number 8.
    EXPECT_EQ(Factory()->Get(8)->GetNumof(), 0);
}

TEST_F(QpkArchiveTest, IsAllRebuiltFollowsTheLastHeaderOfEachArchive) {
    // With no archive there is nothing to contradict the answer, so it is true.
    EXPECT_TRUE(qpkfactory::IsAllRebuilt());
    // Get makes an archive for number 1, and a new archive counts as rebuilt until a header says
    // otherwise.
    Factory()->Get(1);
    EXPECT_TRUE(qpkfactory::IsAllRebuilt());

    CQPKWriter draft;
    draft.Add("a", "a");
    draft.GetLayout().rebuilt = 0;
    Save("draft.qpk", draft);
    CQPKWriter odd = draft;
    odd.GetLayout().rebuilt = 2;  // only 1 means rebuilt
    Save("odd.qpk", odd);
    CQPKWriter master;
    master.Add("a", "a");
    Save("master.qpk", master);

    // Number 9 reads two headers in turn: "draft" turns its flag off and "master" turns it on
    // again, so the flag is overwritten, not combined.
    ASSERT_TRUE(Factory()->Open(9, "draft"));
    EXPECT_FALSE(qpkfactory::IsAllRebuilt());
    ASSERT_TRUE(Factory()->Open(9, "master"));
    EXPECT_TRUE(qpkfactory::IsAllRebuilt());
    // One archive that is not rebuilt is enough to make the common answer false, although number 9
    // is still rebuilt.
    ASSERT_TRUE(Factory()->Open(10, "odd"));
    EXPECT_FALSE(qpkfactory::IsAllRebuilt());
    EXPECT_FALSE(Factory()->Get(10)->IsRebuilt());

    // A header that fails its version check leaves the flag alone.
    CQPKWriter wrong = draft;
    wrong.GetLayout().version = 3;
    Save("wrong.qpk", wrong);
    // This header also carries rebuilt = 0, copied from "draft". The flag of number 11 stays true
    // because the version is checked before the flag is taken over.
    EXPECT_FALSE(Factory()->Open(11, "wrong"));
    EXPECT_TRUE(Factory()->Get(11)->IsRebuilt());

    // Destroying the factory drops its archives, so the false answers of 10 and the rest go with
    // it.
    qpkfactory::Destroy();
    EXPECT_TRUE(qpkfactory::IsAllRebuilt());
    qpkfactory::Create();
}

// Damaged archive files: which message, and whether entries before the damage stay.
struct ArchiveDamageCase {
    // The label also becomes the test's name, so two labels must still differ after their
    // punctuation is replaced.
    const char* label;
    // Gets a writer with two entries and the good file built from it. It either edits the bytes in
    // place or changes the writer and builds the bytes again.
    void (*damage)(CQPKWriter& writer, std::vector<std::uint8_t>& bytes);
    // Selects the expected message: kHeader for a failure up to the unpacking of the table, kEntry
    // for one while the records in it are read.
    enum Stage { kHeader, kEntry } stage;
    // Entries are added one by one while the table is read, so those in front of a bad record stay
    // usable although Open fails.
    bool firstEntryKept;
};

// The bytes passed to a damage function were built before its change, so a change to the writer
// has no effect on the file without this call.
std::vector<std::uint8_t> Rebuild(CQPKWriter& writer) {
    return writer.Build();
}

// The lambdas join two steps with a comma, which runs them from left to right: first the layout
// change, then the build. The plain cuts move through the file from the front: 27 bytes are one
// short of the header, 28 hold the header alone, and 40 and 50 end inside the table block.
const ArchiveDamageCase kDamageCases[] = {
    {"version 1", [](CQPKWriter& w, auto& b) { w.GetLayout().version = 1, b = Rebuild(w); },
     ArchiveDamageCase::kHeader, false},
    {"version 3", [](CQPKWriter& w, auto& b) { w.GetLayout().version = 3, b = Rebuild(w); },
     ArchiveDamageCase::kHeader, false},
    {"bad magic", [](CQPKWriter& w, auto& b) { w.GetLayout().magic = "VeltoPaK", b = Rebuild(w); },
     ArchiveDamageCase::kHeader, false},
    {"shorter than the header", [](CQPKWriter&, auto& b) { b.resize(27); }, ArchiveDamageCase::kHeader,
     false},
    {"no table block", [](CQPKWriter&, auto& b) { b.resize(28); }, ArchiveDamageCase::kHeader, false},
    {"table block cut", [](CQPKWriter&, auto& b) { b.resize(40); }, ArchiveDamageCase::kHeader, false},
    {"packed table cut", [](CQPKWriter&, auto& b) { b.resize(50); }, ArchiveDamageCase::kHeader, false},
    {"block size below its header",
     [](CQPKWriter& w, auto& b) { w.GetLayout().blockSize = 8, b = Rebuild(w); }, ArchiveDamageCase::kHeader,
     false},
    {"block size past the file",
     [](CQPKWriter& w, auto& b) { w.GetLayout().blockSize = 0xFFFFFFF0u, b = Rebuild(w); },
     ArchiveDamageCase::kHeader, false},
    {"table inflates short",
     [](CQPKWriter& w, auto& b) {
         // Announces 24 bytes more than the table holds, so unpacking ends before the promised
         // size is reached.
         w.GetLayout().unpackedSize = static_cast<std::uint32_t>(w.BuildTable().size() + 24), b = Rebuild(w);
     },
     ArchiveDamageCase::kHeader, false},
    {"table larger than announced",
     [](CQPKWriter& w, auto& b) {
         // Announces one byte less than the table holds, so the unpacked data does not fit the
         // promised size.
         w.GetLayout().unpackedSize = static_cast<std::uint32_t>(w.BuildTable().size() - 1), b = Rebuild(w);
     },
     ArchiveDamageCase::kHeader, false},
    {"huge announced table",
     [](CQPKWriter& w, auto& b) { w.GetLayout().unpackedSize = 0x7FFFFFF0u, b = Rebuild(w); },
     ArchiveDamageCase::kHeader, false},
    {"packed table is no zlib stream",
     [](CQPKWriter& w, auto& b) {
         // The low four bits of the first zlib byte name the method and must be 8; 0x55 gives 5,
         // so the stream is refused at its start.
         w.GetLayout().packedTable = std::vector<std::uint8_t>(40, 0x55), b = Rebuild(w);
     },
     ArchiveDamageCase::kHeader, false},
    {"more entries than records",
     [](CQPKWriter& w, auto& b) { w.GetLayout().entryCount = 3, b = Rebuild(w); }, ArchiveDamageCase::kEntry,
     true},
    {"second entry outside the file", [](CQPKWriter&, auto& b) { b.resize(b.size() - 1); },
     ArchiveDamageCase::kEntry, true},
    {"data base plus offset wraps round",
     // 0x10 + 0xFFFFFFF8 is 8 in 32 bits: a position inside the file.
     [](CQPKWriter& w, auto& b) {
         w.GetLayout().dataBase = 0x10, w.Add("wrap", "w").offset = 0xFFFFFFF8u, b = Rebuild(w);
     },
     ArchiveDamageCase::kEntry, true},
    {"offset plus size wraps round",
     [](CQPKWriter& w, auto& b) {
         auto& entry = w.Add("wrap", "w");
         // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which looks like an end inside the file. The data
         // base is set to 0 so that only this sum can wrap.
         entry.offset = 0xFFFFFFF0u, entry.size = 0x20, w.GetLayout().dataBase = 0, b = Rebuild(w);
     },
     ArchiveDamageCase::kEntry, true},
    {"size wraps round", [](CQPKWriter& w, auto& b) { w.Add("big", "w").size = 0xFFFFFFFFu, b = Rebuild(w); },
     ArchiveDamageCase::kEntry, true},
    {"name longer than its field",
     [](CQPKWriter& w, auto& b) { w.Add("long", "w").nameLength = 64, b = Rebuild(w); },
     ArchiveDamageCase::kEntry, true},
    {"padded name past the table",
     [](CQPKWriter& w, auto& b) { w.Add("pad", "w").paddedLength = 0x7FFFFFF0u, b = Rebuild(w); },
     ArchiveDamageCase::kEntry, true},
};

// Takes over the folder, factory and recorder of the plain archive tests and runs once for each
// damage case.
class QpkDamageTest : public QpkArchiveTest, public ::testing::WithParamInterface<ArchiveDamageCase> {};

TEST_P(QpkDamageTest, FailsWithItsMessage) {
    const ArchiveDamageCase& c = GetParam();
    CQPKWriter writer;
    writer.Add("first", "11111");
    writer.Add("second", "22222");
    // The damage cases that only cut bytes need a complete file to start from.
    std::vector<std::uint8_t> bytes = writer.Build();
    c.damage(writer, bytes);
    SaveBytes("bad.qpk", bytes);

    EXPECT_FALSE(Factory()->Open(12, "bad"));
    const std::string path = GamePath("bad.qpk");
    // The whole record is compared, so a second message would fail the test as well.
    EXPECT_EQ(Debug(), std::vector<std::string>{c.stage == ArchiveDamageCase::kHeader ? HeaderMessage(path)
                                                                                      : EntryMessage(path)});
    IQPKFile* archive = Factory()->Get(12);
    EXPECT_EQ(archive->Exists("first"), c.firstEntryKept);
    if (c.firstEntryKept) {
        // Cases that move the data base load other bytes, but always five.
        EXPECT_EQ(Text(archive->Load("first")).size(), 5u);
    }
    // The damaged entries must not appear under their names. In cases that add no such entry these
    // checks hold anyway.
    EXPECT_FALSE(archive->Exists("wrap"));
    EXPECT_FALSE(archive->Exists("big"));
}

// Test names may hold only letters, digits and underscores, so "version 1" becomes "version_1".
INSTANTIATE_TEST_SUITE_P(Qpk, QpkDamageTest, ::testing::ValuesIn(kDamageCases), [](const auto& info) {
    std::string name = info.param.label;
    for (char& c : name) {
        // The cast keeps bytes above 0x7F from reaching isalnum as negative values, for which its
        // behaviour is undefined.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
});

// Random damage must never crash the reader nor hand out bytes from outside
// the file.
TEST_F(QpkArchiveTest, MutatedArchivesNeverCrash) {
    CQPKWriter writer;
    for (int i = 0; i < 6; ++i) {
        // The six entries differ in length and content: 1, 8, 15, 22, 29 and 36 bytes, filled with
        // 'a' to 'f'.
        writer.Add(std::string("dir/entry").append(std::to_string(i)).append(".bin"),
                   std::string(static_cast<std::size_t>(i * 7 + 1), 'a' + i));
    }
    const std::vector<std::uint8_t> good = writer.Build();
    // The seed is fixed, so a failing round fails again in the next run.
    std::mt19937 random(20240611);
    int opened = 0;
    // Each of the four kinds of damage gets 100 rounds.
    for (int round = 0; round < 400; ++round) {
        // Each round starts from the good file, so damage does not pile up.
        std::vector<std::uint8_t> bytes = good;
        switch (round % 4) {
            case 0:  // flip a few bytes anywhere
                // The limit is drawn again at each pass. The first pass always runs, and no draw
                // allows more than four.
                for (int i = 0; i < 1 + static_cast<int>(random() % 4); ++i) {
                    // The mask lies between 1 and 255, never 0, so each step really changes its
                    // byte.
                    bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
                }
                break;
            case 1:  // cut the file
                // The new size runs from 0 to one less than the full size, so something is always
                // lost.
                bytes.resize(random() % bytes.size());
                break;
            case 2: {  // overwrite one header or table-header field
                // Eleven fields of four bytes give offsets 0 to 40; the value is written with its
                // low byte first.
                const std::size_t field = 4 * (random() % 11);
                const std::uint32_t value = static_cast<std::uint32_t>(random());
                for (int i = 0; i < 4; ++i)
                    bytes[field + i] = static_cast<std::uint8_t>(value >> (8 * i));
                break;
            }
            case 3: {  // damage one field of the unpacked table and pack it again
                std::vector<std::uint8_t> table = writer.BuildTable();
                // Stops three bytes before the end so that the four bytes written below still fit.
                // The position need not be the start of a field.
                const std::size_t at = random() % (table.size() - 3);
                // About half the values are below 64, small enough to pass as a believable length
                // or count; the others use all 32 bits.
                const std::uint32_t value =
                    random() % 2 ? static_cast<std::uint32_t>(random()) : random() % 64;
                for (int i = 0; i < 4; ++i)
                    table[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
                // Works on a copy, as the packed table set here would otherwise stay in the writer
                // for later rounds.
                CQPKWriter damaged = writer;
                damaged.GetLayout().packedTable = CQPKWriter::Compress(table);
                // The announced size matches the damaged table, so the damage gets past unpacking
                // and reaches the reading of the records.
                damaged.GetLayout().unpackedSize = static_cast<std::uint32_t>(table.size());
                bytes = damaged.Build();
                break;
            }
        }
        const std::string name = std::string("m").append(std::to_string(round));
        SaveBytes(name + ".qpk", bytes);
        // A new number and a new name each round keep entries of earlier rounds out, and keep a
        // repeated name from being skipped as already open.
        const bool ok = Factory()->Open(100 + round, name.c_str());
        opened += ok ? 1 : 0;
        // Also examined after a failed open, since entries read before the damage are kept and can
        // be loaded.
        IQPKFile* archive = Factory()->Get(100 + round);
        for (int i = 0; i < archive->GetNumof(); ++i) {
            IMemory* block = archive->Load(archive->GetName(i));
            if (block == nullptr)
                continue;
            // An entry lies wholly inside the file, so no block can be larger than the file
            // itself.
            EXPECT_LE(static_cast<std::size_t>(block->GetSize()), bytes.size());
            block->Release();
        }
        // Run only to see that a filter copes with damaged names; the count does not matter.
        archive->ListContaining("e");
        std::filesystem::remove(m_folder.Host(name + ".qpk"));
    }
    // Some mutations (filler bytes, values A and B) leave a readable archive.
    EXPECT_GT(opened, 0);
    // Together with the check above this shows that the rounds reached both outcomes, so neither
    // path went untested.
    EXPECT_LT(opened, 400);
}

}  // namespace
