// "PassRegister": registers named, read on first use and written after each
// change only, their file's layout and order, damaged files, and names that
// would leave the save folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "foundation/files/file_image_maker.h"
#include "system_libraries/passregister/manager.h"
#include "system_libraries/tests/kept_data_fixture.h"

namespace {

using namespace keptdata;
namespace fs = std::filesystem;

class PassRegisterTest : public KeptDataFixture {
protected:
    void SetUp() override {
        KeptDataFixture::SetUp();
        passregister::Create();
    }
    void TearDown() override {
        passregister::Destroy();
        KeptDataFixture::TearDown();
    }
    static std::int32_t Psr(int function, Slots slots = {}) {
        return Call(&passregister::HLLDispatch, function, slots);
    }
    // Reaches the register object itself, so tests can look at its sets and its loaded flag
    // without going through a library function that reads the file.
    static passregister::CPassRegister& Reg(std::int32_t n) {
        return passregister::GetManager()->GetRegister(n);
    }
};

// Numbers and texts each come after their count. The order is written as given, so callers list
// them the way the register stores them, ascending.
Bytes RegisterImage(std::vector<std::int32_t> numbers, std::vector<std::string> texts) {
    fileimage::CFileImageMaker writer;
    writer.WriteInt(static_cast<std::int32_t>(numbers.size()));
    for (std::int32_t n : numbers)
        writer.WriteInt(n);
    writer.WriteInt(static_cast<std::int32_t>(texts.size()));
    for (const std::string& t : texts)
        writer.WriteString(t);
    return writer.GetVector();
}

// The file's image: the two sets in their order.
Bytes StoredImage(const Bytes& file) {
    // The size of the unpacked image stands at offset 8 and that of the packed stream at 12, low
    // byte first, with the stream itself from 16. Three bytes of each size are read, enough for
    // sizes below 16 MiB.
    const std::size_t size = static_cast<std::size_t>(file[8] | file[9] << 8 | file[10] << 16);
    const std::size_t stream = static_cast<std::size_t>(file[12] | file[13] << 8 | file[14] << 16);
    Bytes image(size);
    IDecompressor* decompressor = nutria::CreateZlibDecompressor();
    const bool ok = decompressor->Decompress(image.data(), size, file.data() + 16, stream);
    decompressor->Release();
    // An empty result marks a failed unpacking; an empty register still has eight bytes, its two
    // zero counts.
    return ok ? image : Bytes{};
}

TEST_F(PassRegisterTest, NamedRegistersWriteAfterChangesOnly) {
    EXPECT_EQ(Psr(1, Slots().Int(3).Int(10)), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "ファイル名が登録されていない状態で機能が呼び出されました");

    EXPECT_EQ(Psr(0, Slots().Int(3).Text("reg3.psr")), 1);
    EXPECT_EQ(Psr(5, Slots().Int(3)), 1);  // empty: nothing written
    EXPECT_FALSE(m_folder.Exists("save/SaveData/reg3.psr"));
    EXPECT_EQ(Psr(6, Slots().Int(3).Int(10)), 0);
    EXPECT_EQ(Psr(1, Slots().Int(3).Int(10)), 1);
    ASSERT_TRUE(m_folder.Exists("save/SaveData/reg3.psr"));
    Psr(1, Slots().Int(3).Int(-5));
    Psr(1, Slots().Int(3).Int(7));
    Psr(2, Slots().Int(3).Text("b"));
    Psr(2, Slots().Int(3).Text("ab"));
    Psr(2, Slots().Int(3).Text("a"));
    const Bytes file = ReadHost("save/SaveData/reg3.psr");
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{'P', 'S', 'R', 0, 0, 0, 0, 0}));
    // Added as 10, -5, 7 and b, ab, a, but stored sorted: numbers by signed value, and a before ab
    // before b.
    EXPECT_EQ(StoredImage(file), RegisterImage({-5, 7, 10}, {"a", "ab", "b"}));

    // Calls that change nothing leave the file's bytes and time alone.
    const fs::path path = m_folder.Host("save/SaveData/reg3.psr");
    // Setting the file a day back makes any rewrite show, even one with the same bytes or within
    // the clock's resolution.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(path, old);
    EXPECT_EQ(Psr(1, Slots().Int(3).Int(10)), 1);
    EXPECT_EQ(Psr(2, Slots().Int(3).Text("a")), 1);
    EXPECT_EQ(Psr(3, Slots().Int(3).Int(99)), 1);
    EXPECT_EQ(Psr(4, Slots().Int(3).Text("zz")), 1);
    EXPECT_EQ(Psr(6, Slots().Int(3).Int(7)), 1);
    EXPECT_EQ(Psr(7, Slots().Int(3).Text("ab")), 1);
    EXPECT_EQ(fs::last_write_time(path), old);
    EXPECT_EQ(ReadHost("save/SaveData/reg3.psr"), file);

    EXPECT_EQ(Psr(3, Slots().Int(3).Int(7)), 1);
    EXPECT_EQ(Psr(4, Slots().Int(3).Text("ab")), 1);
    EXPECT_EQ(StoredImage(ReadHost("save/SaveData/reg3.psr")), RegisterImage({-5, 10}, {"a", "b"}));
    EXPECT_EQ(Psr(5, Slots().Int(3)), 1);
    EXPECT_EQ(StoredImage(ReadHost("save/SaveData/reg3.psr")), RegisterImage({}, {}));

    // A new manager reads the register again on first use.
    Psr(1, Slots().Int(3).Int(42));
    // The new manager knows no names, so the register must be named again before 42 can be read
    // from the file.
    passregister::Create();
    Psr(0, Slots().Int(3).Text("reg3.psr"));
    EXPECT_EQ(Psr(6, Slots().Int(3).Int(42)), 1);
    EXPECT_EQ(Psr(8), -99);
    // Still the one box from the unnamed call at the start.
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(PassRegisterTest, TwoRegistersOnOneFileOverwriteEachOther) {
    Psr(0, Slots().Int(1).Text("same.psr"));
    Psr(0, Slots().Int(-2).Text("same.psr"));
    // Both read the file (missing yet) before either writes it.
    Psr(6, Slots().Int(1).Int(0));
    Psr(6, Slots().Int(-2).Int(0));
    Psr(1, Slots().Int(1).Int(1));
    // Register -2 was loaded while the file was missing and has not seen the 1, so its write
    // stores {2} alone. Register 1 does not read again either and goes on answering from its own
    // set.
    Psr(1, Slots().Int(-2).Int(2));
    EXPECT_EQ(StoredImage(ReadHost("save/SaveData/same.psr")), RegisterImage({2}, {}));
    EXPECT_EQ(Psr(6, Slots().Int(1).Int(1)), 1);
    EXPECT_EQ(Psr(6, Slots().Int(1).Int(2)), 0);
}

TEST_F(PassRegisterTest, EmptyFileLoadsAsAnEmptyRegister) {
    ASSERT_TRUE(m_folder.Write("save/SaveData/empty.psr", ""));
    Psr(0, Slots().Int(0).Text("empty.psr"));
    // The query triggers the first read; a file of zero bytes counts as loaded and needs no box.
    EXPECT_EQ(Psr(6, Slots().Int(0).Int(1)), 0);
    EXPECT_TRUE(Reg(0).m_loaded);
    EXPECT_TRUE(Boxes().empty());
}

// Damaged files: false and the register unloaded with its sets as they were;
// "size 0" files load as empty registers.
TEST_F(PassRegisterTest, DamagedFilesLeaveTheSets) {
    const Bytes image = RegisterImage({1, 2}, {"x"});
    for (const Damage& damage : PackedDamages()) {
        passregister::Create();
        ASSERT_TRUE(m_folder.Write("save/SaveData/bad.psr", damage.make("PSR", image)));
        Psr(0, Slots().Int(4).Text("bad.psr"));
        // 77 is put in before the first use, so the query below triggers the load with something
        // in the set. A refused load answers 0 although 77 is there; a "size 0" file loads without
        // touching the sets, so 77 is found.
        Reg(4).m_numbers = {77};
        EXPECT_EQ(Psr(6, Slots().Int(4).Int(77)), damage.ok ? 1 : 0) << damage.name;
        EXPECT_EQ(Reg(4).m_loaded, damage.ok) << damage.name;
        EXPECT_EQ(Reg(4).m_numbers, (std::set<std::int32_t>{77})) << damage.name;
        EXPECT_TRUE(Reg(4).m_texts.empty()) << damage.name;
    }
    EXPECT_TRUE(Boxes().empty());
}

// Names leaving the save folder take the empty-path branch: false, no box,
// nothing written.
TEST_F(PassRegisterTest, NamesLeavingTheSaveFolderAreRefused) {
    for (const char* name : {"..\\..\\elsewhere\\r.psr", "..\\r.psr", "\\r.psr", "/r.psr"}) {
        passregister::Create();
        // Names are taken relative to save/SaveData: two steps up would end in elsewhere and one
        // in the save root, the two places checked below. The refusal is looked for at the first
        // use of the register, not here.
        Psr(0, Slots().Int(1).Text(name));
        EXPECT_EQ(Psr(1, Slots().Int(1).Int(5)), 0) << name;
        EXPECT_FALSE(Reg(1).m_loaded) << name;
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(m_folder.Exists("elsewhere/r.psr"));
    EXPECT_FALSE(m_folder.Exists("save/r.psr"));
    // A sub-folder inside stays allowed; a missing one is made.
    Psr(0, Slots().Int(2).Text("sub\\r.psr"));
    EXPECT_EQ(Psr(1, Slots().Int(2).Int(5)), 1);
    EXPECT_TRUE(m_folder.Exists("save/SaveData/sub/r.psr"));
}

}  // namespace
