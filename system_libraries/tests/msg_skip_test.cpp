// "MsgSkip": read marks sized by the script's message count, the file's
// bytes, files written for other counts, damaged files (bits unchanged, the
// file kept as ".bak" before the save replaces it) and the library's calls.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/file_image_maker.h"
#include "system_libraries/msgskip/msg_skip.h"
#include "system_libraries/tests/kept_data_fixture.h"

namespace {

using namespace keptdata;

// Builds a file image field by field: zero-terminated magic, version, zero-terminated note,
// message count, byte count, then the raw bits. The two counts are written as given and not
// checked against the bits, so one helper makes both the expected saves and the damaged files.
Bytes MskFile(std::int32_t version, const std::string& note, std::int32_t count, std::int32_t byteCount,
              const Bytes& bits, const char* magic = "MSK") {
    fileimage::CFileImageMaker writer;
    writer.WriteString(magic);
    writer.WriteInt(version);
    writer.WriteString(note);
    writer.WriteInt(count);
    writer.WriteInt(byteCount);
    writer.GetVector().insert(writer.GetVector().end(), bits.begin(), bits.end());
    return writer.GetVector();
}

class MsgSkipTest : public KeptDataFixture {
protected:
    void SetUp() override {
        KeptDataFixture::SetUp();
        msgskip::Create();
    }
    void TearDown() override {
        msgskip::Destroy();
        KeptDataFixture::TearDown();
    }
    std::string Path() const { return m_folder.System("save\\SaveData\\pre_MsgSkip.msk"); }
    static const Bytes& Bits() { return msgskip::GetMsgSkip()->m_bits; }
    // A call that writes no result leaves the 0x5A5A marker, which keeps it apart from an answer
    // of 0.
    static std::int32_t Msk(int function, std::int32_t message) {
        return Call(&msgskip::HLLDispatch, function, Slots().Int(message));
    }
};

TEST_F(MsgSkipTest, NineMessagesAndTheirFile) {
    // Before Init every call is a no-op.
    EXPECT_EQ(Msk(0, 1), 0x5A5A);
    EXPECT_EQ(Msk(1, 1), 0);
    ASSERT_TRUE(msgskip::Init(9, Path()));
    EXPECT_EQ(Bits(), (Bytes{0, 0}));
    // Bits run from the top of each byte: message 8 is byte 8 / 8 = 1 with mask 0x80 >> 0 = 0x80,
    // and message 7 below is byte 0 with mask 0x80 >> 7 = 0x01.
    EXPECT_EQ(Msk(0, 8), 0x5A5A);  // the result cell untouched
    EXPECT_EQ(Bits(), (Bytes{0x00, 0x80}));
    Msk(0, 7);
    EXPECT_EQ(Bits(), (Bytes{0x01, 0x80}));
    Msk(0, -1);
    // Message 9 would still fit in the second byte as 0x40, so the limit has to be the message
    // count, not the size of the bits.
    Msk(0, 9);
    EXPECT_EQ(Bits(), (Bytes{0x01, 0x80}));
    EXPECT_EQ(Msk(1, 7), 1);
    EXPECT_EQ(Msk(1, 6), 0);
    EXPECT_EQ(Msk(1, 9), 0);
    EXPECT_EQ(Msk(2, 0), -99);
    // A second Init changes nothing.
    ASSERT_TRUE(msgskip::Init(20, m_folder.System("save\\other.msk")));
    // Twenty messages would take three bytes. The path stays as well: the save below goes to the
    // first file.
    EXPECT_EQ(Bits().size(), 2u);

    ASSERT_TRUE(msgskip::Save());
    EXPECT_EQ(ReadHost("save/SaveData/pre_MsgSkip.msk"), MskFile(0, "", 9, 2, {0x01, 0x80}));
    msgskip::Create();
    msgskip::Init(9, Path());
    EXPECT_EQ(Bits(), (Bytes{0x01, 0x80}));
}

TEST_F(MsgSkipTest, NoMessagesNothingLoadedOrWritten) {
    ASSERT_TRUE(m_folder.Write("save/SaveData/pre_MsgSkip.msk", "junk"));
    ASSERT_TRUE(msgskip::Init(0, Path()));
    Msk(0, 0);
    EXPECT_EQ(Msk(1, 0), 0);
    EXPECT_TRUE(msgskip::Save());
    EXPECT_EQ(m_folder.Read("save/SaveData/pre_MsgSkip.msk"), "junk");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MsgSkipTest, FilesOfOtherCountsAndTheNote) {
    struct Case {
        std::int32_t scriptCount;
        Bytes file;
        bool ok;
        Bytes bits;
    };
    // The bytes needed follow the smaller of the two counts: script 12 against file 20 takes 2 of
    // 3 bytes, script 20 against file 12 takes 2 and leaves the third 0, and script 9 against
    // 2147483647 needs just 2. In the first case 0xCD is kept whole, though twelve messages use
    // only its upper half.
    const std::vector<Case> cases = {
        {12, MskFile(0, "n", 20, 3, {0xAB, 0xCD, 0xEF}), true, {0xAB, 0xCD}},
        {20, MskFile(0, "n", 12, 2, {0xAB, 0xCD}), true, {0xAB, 0xCD, 0x00}},
        {20, MskFile(0, "n", 20, 2, {0xAB, 0xCD}), false, {0, 0, 0}},  // too few bytes: cleared
        {9, MskFile(0, "n", 0, 1, {0xFF}), true, {0, 0}},
        {9, MskFile(0, "n", 2147483647, 2, {0x12, 0x34}), true, {0x12, 0x34}},
    };
    for (const Case& c : cases) {
        msgskip::Create();
        ASSERT_TRUE(m_folder.Write("save/SaveData/pre_MsgSkip.msk", c.file));
        msgskip::GetMsgSkip()->m_bits.assign(1, 0);  // Init sizes them anew
        ASSERT_TRUE(msgskip::Init(c.scriptCount, Path()));
        EXPECT_EQ(Bits(), c.bits) << c.scriptCount;
        // Init answers true even for the file with too few bytes, so Load is called again for its
        // own answer.
        EXPECT_EQ(msgskip::GetMsgSkip()->Load(), c.ok) << c.scriptCount;
    }
    // The note is written back unchanged.
    msgskip::Create();
    ASSERT_TRUE(m_folder.Write("save/SaveData/pre_MsgSkip.msk", MskFile(0, "note", 9, 2, {0x80, 0x00})));
    msgskip::Init(9, Path());
    ASSERT_TRUE(msgskip::Save());
    EXPECT_EQ(ReadHost("save/SaveData/pre_MsgSkip.msk"), MskFile(0, "note", 9, 2, {0x80, 0x00}));
}

// Damaged files: false, bits as they were, no box; the file is kept as
// ".bak" before the next save replaces it.
TEST_F(MsgSkipTest, DamagedFilesLeaveTheBits) {
    struct Damage {
        const char* name;
        Bytes file;
    };
    // A byte count is refused when it is 0 or negative, and when it claims more than the file
    // holds.
    const std::vector<Damage> damages = {
        {"message count -1", MskFile(0, "", -1, 2, {1, 2})},
        {"byte count -1", MskFile(0, "", 9, -1, {1, 2})},
        {"byte count 0", MskFile(0, "", 9, 0, {1, 2})},
        {"byte count 2^31-1", MskFile(0, "", 9, 2147483647, {1, 2})},
        {"bits cut short", MskFile(0, "", 9, 2, {1})},
        {"no note terminator", Bytes{'M', 'S', 'K', 0, 0, 0, 0, 0, 'n'}},
        {"wrong magic", MskFile(0, "", 9, 2, {1, 2}, "MSX")},
        {"version 1", MskFile(1, "", 9, 2, {1, 2})},
    };
    for (const Damage& damage : damages) {
        msgskip::Create();
        // The marks must be set before the damaged file is met, so Init runs on a missing file and
        // only then is the path turned to the damaged one. Message 3 sets 0x80 >> 3 = 0x10, the
        // value that must survive Load.
        ASSERT_TRUE(msgskip::Init(9, m_folder.System("save\\none.msk")));
        msgskip::GetMsgSkip()->m_path = Path();
        Msk(0, 3);
        ASSERT_TRUE(m_folder.Write("save/SaveData/pre_MsgSkip.msk", damage.file));
        EXPECT_FALSE(msgskip::GetMsgSkip()->Load()) << damage.name;
        EXPECT_EQ(Bits(), (Bytes{0x10, 0x00})) << damage.name;
        ASSERT_TRUE(msgskip::Save());
        EXPECT_EQ(ReadHost("save/SaveData/pre_MsgSkip.msk.bak"), damage.file) << damage.name;
        EXPECT_EQ(ReadHost("save/SaveData/pre_MsgSkip.msk"), MskFile(0, "", 9, 2, {0x10, 0x00}))
            << damage.name;
        // With the copy removed, a second save shows that a file just written by Save is not
        // backed up.
        std::filesystem::remove(m_folder.Host("save/SaveData/pre_MsgSkip.msk.bak"));
        ASSERT_TRUE(msgskip::Save());
        EXPECT_FALSE(m_folder.Exists("save/SaveData/pre_MsgSkip.msk.bak")) << "kept once only";
    }
    EXPECT_TRUE(Boxes().empty());
    // An empty file is a read failure with its box.
    msgskip::Create();
    ASSERT_TRUE(m_folder.Write("save/SaveData/pre_MsgSkip.msk", ""));
    msgskip::Init(9, Path());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "セーブファイル【 " + Path() + " 】\nの読み込みに失敗しました");
}

}  // namespace
