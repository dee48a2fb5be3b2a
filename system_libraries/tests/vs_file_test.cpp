// "VSFile": the tagged value file byte for byte, reads in and out of order,
// the open states, a failed write kept for a later Close, the write at
// teardown, and write paths outside the game folder and the save root.
#include <gtest/gtest.h>

#include <filesystem>

#include "system_libraries/tests/kept_data_fixture.h"
#include "system_libraries/vsfile/vs_file.h"

namespace {

using namespace keptdata;

const Bytes kExample = {'V',  'S',  'F',  0,    0,    0,    0,    0,    0x00, 0x01, 0x01, 0xFE, 0xFF,
                        0xFF, 0xFF, 0x02, 0x00, 0x00, 0xC0, 0x3F, 0x03, 'a',  'b',  'c',  0x00};

class VSFileTest : public KeptDataFixture {
protected:
    void SetUp() override {
        KeptDataFixture::SetUp();
        vsfile::Create();
    }
    void TearDown() override {
        vsfile::Destroy();
        KeptDataFixture::TearDown();
    }
    static std::int32_t Vsf(int function, Slots slots = {}) {
        return Call(&vsfile::HLLDispatch, function, slots);
    }
    std::string Path(const std::string& name = "values.vsf") const {
        return m_folder.System("save\\" + name);
    }
};

TEST_F(VSFileTest, WritesTheExampleByteForByte) {
    EXPECT_EQ(Vsf(0, Slots().Text(Path())), 1);
    EXPECT_EQ(Vsf(3, Slots().Int(0x101)), 1);  // the low 8 bits
    EXPECT_EQ(Vsf(4, Slots().Int(-2)), 1);
    EXPECT_EQ(Vsf(5, Slots().Float(1.5f)), 1);
    EXPECT_EQ(Vsf(6, Slots().Text("abc")), 1);
    EXPECT_FALSE(m_folder.Exists("save/values.vsf"));  // nothing on disk before Close
    std::int32_t value = 0;
    EXPECT_EQ(Vsf(8, Slots().Ref(&value)), 0);  // no read while writing
    EXPECT_EQ(Vsf(2), 1);
    EXPECT_EQ(ReadHost("save/values.vsf"), kExample);
    EXPECT_EQ(Vsf(2), 1);  // nothing open
    EXPECT_EQ(Vsf(11), -99);
}

TEST_F(VSFileTest, ReadsInOrderAndAMismatchTakesTheTag) {
    ASSERT_TRUE(m_folder.Write("save/values.vsf", kExample));
    EXPECT_EQ(Vsf(1, Slots().Text(Path())), 1);
    EXPECT_EQ(Vsf(4, Slots().Int(1)), 0);  // no write while reading
    std::int32_t flag = 0;
    EXPECT_EQ(Vsf(7, Slots().Ref(&flag)), 1);
    EXPECT_EQ(flag, 1);
    // A float asked where the int stands: false, tag taken, so the int's
    // bytes are read next as a tag (0xFE) and fail again.
    float f = 9.0f;
    EXPECT_EQ(Vsf(9, Slots().Ref(&f)), 0);
    EXPECT_EQ(f, 9.0f);
    std::int32_t i = 5;
    EXPECT_EQ(Vsf(8, Slots().Ref(&i)), 0);
    EXPECT_EQ(i, 5);

    EXPECT_EQ(Vsf(1, Slots().Text(Path())), 1);
    Vsf(7, Slots().Ref(&flag));
    EXPECT_EQ(Vsf(8, Slots().Ref(&i)), 1);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(Vsf(9, Slots().Ref(&f)), 1);
    EXPECT_EQ(f, 1.5f);
    common::CStringWrapper text("old");
    EXPECT_EQ(Vsf(10, Slots().TextRef(text)), 1);
    EXPECT_EQ(text.Str(), "abc");
    EXPECT_EQ(Vsf(10, Slots().TextRef(text)), 0);  // nothing left
}

TEST_F(VSFileTest, HeadersAndOddBytes) {
    struct Case {
        const char* name;
        Bytes file;
        int open;
        int firstRead;  // ReadBool's answer
        std::int32_t value;
    };
    const std::vector<Case> cases = {
        {"empty file", {}, 1, 0, -1},
        {"version 1", {'V', 'S', 'F', 0, 1, 0, 0, 0}, 0, 0, -1},
        {"foreign magic", {'V', 'S', 'X', 0, 0, 0, 0, 0}, 0, 0, -1},
        {"bool byte 0x80", {'V', 'S', 'F', 0, 0, 0, 0, 0, 0x00, 0x80}, 1, 1, 128},
        {"bool byte missing", {'V', 'S', 'F', 0, 0, 0, 0, 0, 0x00}, 1, 0, -1},
        {"string without end", {'V', 'S', 'F', 0, 0, 0, 0, 0, 0x03, 'a'}, 1, 0, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_folder.Write("save/odd.vsf", c.file));
        EXPECT_EQ(Vsf(1, Slots().Text(Path("odd.vsf"))), c.open) << c.name;
        std::int32_t value = -1;
        EXPECT_EQ(Vsf(7, Slots().Ref(&value)), c.firstRead) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    EXPECT_EQ(Vsf(1, Slots().Text(Path("missing.vsf"))), 0);
    EXPECT_TRUE(Boxes().empty());
}

// A failed write keeps the data and the writing state; a later Close writes it.
TEST_F(VSFileTest, FailedCloseKeepsTheFileOpen) {
    EXPECT_EQ(Vsf(0, Slots().Text(Path("later\\values.vsf"))), 1);
    Vsf(4, Slots().Int(7));
    EXPECT_EQ(Vsf(2), 0);
    EXPECT_EQ(Vsf(1, Slots().Text(Path())), 0);  // opening closes first, which fails
    EXPECT_TRUE(vsfile::GetVSFile()->IsWriting());
    std::filesystem::create_directories(m_folder.Host("save/later"));
    EXPECT_EQ(Vsf(2), 1);
    EXPECT_EQ(ReadHost("save/later/values.vsf"), (Bytes{'V', 'S', 'F', 0, 0, 0, 0, 0, 0x01, 7, 0, 0, 0}));
}

// A file left open for writing is written when the object goes (teardown,
// reset, Create).
TEST_F(VSFileTest, OpenFileIsWrittenAtTeardown) {
    Vsf(0, Slots().Text(Path("a.vsf")));
    Vsf(6, Slots().Text("x"));
    vsfile::Create();
    EXPECT_EQ(ReadHost("save/a.vsf"), (Bytes{'V', 'S', 'F', 0, 0, 0, 0, 0, 0x03, 'x', 0}));
    Vsf(0, Slots().Text(m_folder.System("game\\b.vsf")));
    vsfile::Destroy();
    EXPECT_EQ(ReadHost("game/b.vsf"), (Bytes{'V', 'S', 'F', 0, 0, 0, 0, 0}));
}

TEST_F(VSFileTest, WritePathsOutsideTheFoldersAreRefused) {
    for (const std::string& path : {m_folder.System("game\\..\\elsewhere\\v.vsf"),
                                    m_folder.System("elsewhere\\v.vsf"), std::string("/tmp/v.vsf")}) {
        EXPECT_EQ(Vsf(0, Slots().Text(path)), 0) << path;
        EXPECT_FALSE(vsfile::GetVSFile()->IsWriting()) << path;
        EXPECT_EQ(Vsf(2), 1);
    }
    EXPECT_FALSE(m_folder.Exists("elsewhere/v.vsf"));
    // Reads are not confined.
    ASSERT_TRUE(m_folder.Write("elsewhere/v.vsf", kExample));
    EXPECT_EQ(Vsf(1, Slots().Text(m_folder.System("elsewhere\\v.vsf"))), 1);
}

}  // namespace
