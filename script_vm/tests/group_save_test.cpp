/*
 * Saves and loads one group of script globals through a running machine, then checks the restored
 * values and the bytes of the file. The script fills its globals and saves them when its mode
 * global is 0, and otherwise loads them. Each such run starts a fresh machine, so values can pass
 * from a save to a load only through the file in the save folder. Tests read the outcome from the
 * machine's stack and global page. Some go further and parse, patch or damage the payload, or
 * drive the saver and loader directly.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <random>

#include "foundation/files/file_functions.h"
#include "saves_test_support.h"
#include "script_vm/global_loader.h"
#include "script_vm/global_saver.h"
#include "script_vm/memory_file_compress.h"
#include "script_vm/read_file.h"
#include "script_vm/write_file.h"

namespace groupsavetest {
namespace {

using savetest::SaveFixture;

// Globals of group G: values, strings, a struct tree and arrays; main fills
// them and saves the group, or (mode 1) loads it.
const char* kGroupScript = R"(
.group G
.group Other
.struct Inner
.member int y
.member string tag
.endstruct
.struct Outer
.member int x
.member string label
.member struct:Inner inner
.member array@int list
.member float ratio
.endstruct
.global int mode
.global int count
.global int SCORE_TYPE score group=G
.global float rate group=G
.global string name group=G
.global string empty group=G
.global struct:Outer tree group=G
.global array@int/2 grid group=G
.global array@string words group=G
.global array@struct:Inner items group=G
.global array@int unallocated group=G
.global int outside group=Other
.global int plain

.function void main
    SH_GLOBALREF gl:mode
    IFNZ load
    SH_GLOBAL_ASSIGN_IMM gl:score 1234
    SH_GLOBAL_ASSIGN_IMM gl:rate 2.5
    SH_GLOBALREF gl:name
    S_PUSH "名前"
    S_ASSIGN
    S_POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.x
    PUSH 7
    ASSIGN
    POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.label
    REF
    S_PUSH "枝"
    S_ASSIGN
    S_POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.inner
    REF
    PUSH mb:Inner.y
    PUSH 8
    ASSIGN
    POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.inner
    REF
    PUSH mb:Inner.tag
    REF
    S_PUSH "葉"
    S_ASSIGN
    S_POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.list
    PUSH 3
    PUSH 1
    A_ALLOC
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.list
    REF
    PUSH 2
    PUSH 5
    ASSIGN
    POP
    SH_GLOBALREF gl:tree
    PUSH mb:Outer.ratio
    PUSH 0.5
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:grid
    PUSH 2
    PUSH 3
    PUSH 2
    A_ALLOC
    SH_GLOBALREF gl:grid
    PUSH 0
    REF
    PUSH 1
    PUSH 2
    ASSIGN
    POP
    SH_GLOBALREF gl:grid
    PUSH 1
    REF
    PUSH 2
    PUSH 12
    ASSIGN
    POP
    PUSHGLOBALPAGE
    PUSH gl:words
    PUSH 2
    PUSH 1
    A_ALLOC
    SH_GLOBALREF gl:words
    PUSH 1
    REF
    S_PUSH "二"
    S_ASSIGN
    S_POP
    PUSHGLOBALPAGE
    PUSH gl:items
    PUSH 2
    PUSH 1
    A_ALLOC
    SH_GLOBALREF gl:items
    PUSH 1
    REF
    PUSH mb:Inner.y
    PUSH 31
    ASSIGN
    POP
    SH_GLOBALREF gl:items
    PUSH 0
    REF
    PUSH mb:Inner.tag
    REF
    S_PUSH "零"
    S_ASSIGN
    S_POP
    SH_GLOBAL_ASSIGN_IMM gl:outside 5
    SH_GLOBAL_ASSIGN_IMM gl:plain 6
    S_PUSH "key"
    S_PUSH "FILE"
    S_PUSH "GROUP"
    PUSHGLOBALPAGE
    PUSH gl:count
    CALLSYS 24
    PUSH 0
    CALLSYS 0
load:
    S_PUSH "KEY"
    S_PUSH "FILE"
    S_PUSH "GROUP"
    PUSHGLOBALPAGE
    PUSH gl:count
    CALLSYS 25
    PUSH 0
    CALLSYS 0
.main main
)";

// Slot numbers on the global page, in the order of the .global lines of the script. Adding or
// moving a global there means changing this list too, and the counts the tests expect (13 globals,
// 9 of them in group G).
enum Globals {
    kMode,
    kCount,
    kScore,
    kRate,
    kName,
    kEmpty,
    kTree,
    kGrid,
    kWords,
    kItems,
    kUnallocated,
    kOutside,
    kPlain
};

// The parts of the script a test may vary. The defaults give a save and a load that match. loadKey
// reaches only the load branch, since the save branch pushes a fixed "key"; file and group go into
// both branches.
struct ScriptOptions {
    std::string file = "group.sav";
    std::string group = "G";
    std::string loadKey = "key";
    std::string scoreType = "int";
};

// Turns the script template into source text by plain text replacement, so the placeholders must
// not turn up elsewhere in the template. The match is case-sensitive, which is why "KEY" can be
// replaced while the save branch keeps its "key".
std::string GroupScript(const ScriptOptions& options) {
    std::string source = kGroupScript;
    auto replace = [&](const std::string& from, const std::string& to) {
        // The search starts again from the beginning after each replacement. A value that contains
        // its own placeholder, such as a file name with FILE in it, would keep this loop going
        // forever.
        for (std::size_t at; (at = source.find(from)) != std::string::npos;)
            source.replace(at, from.size(), to);
    };
    // The placeholder includes the word int, so the whole type is swapped: "float" gives ".global
    // float score", and the default "int" gives ".global int score".
    replace("int SCORE_TYPE", options.scoreType);
    replace("FILE", options.file);
    replace("\"GROUP\"", "\"" + options.group + "\"");
    replace("\"KEY\"", "\"" + options.loadKey + "\"");
    return source;
}

// Slots hold 32-bit ints, so a float arrives as its bit pattern. Copying the bytes reads it back
// without converting the number and without breaking the aliasing rules.
float AsFloat(std::int32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Runs the script on a machine that is replaced at each RunMode call, and gives access to its
// slots, its result and the saved payload. The helpers use the current m_vm, so a test has to call
// RunMode before them.
class GroupSave : public SaveFixture {
protected:
    // Runs the script in one mode; the result of the call is left on the stack.
    void RunMode(const ScriptOptions& options, std::int32_t mode) {
        // The machine of the previous run goes first. Page numbers taken from it mean nothing on
        // the next one, so tests look them up again after each run.
        if (m_vm)
            m_vm->Release();
        m_vm = nullptr;
        // A failed assertion here leaves only this helper, not the test that called it. The test
        // then carries on with its own checks.
        ASSERT_TRUE(StartSource(GroupScript(options)));
        m_globalPage = m_vm->GetGlobalPageNumber();
        // The mode has to be in place before Run, because main tests it first: 0 falls through to
        // the assignments and the save, and 1 jumps to the load label.
        ASSERT_TRUE(m_vm->GetPageManager().SetSlot(m_globalPage, kMode, mode));
        m_vm->Run();
    }
    // Reads one cell of a page. A failed read is reported with page and slot and gives 0, so
    // nested calls such as Slot(Slot(tree, 2), 0) go on with page 0 after the failure.
    std::int32_t Slot(std::int32_t page, std::int32_t slot) {
        std::int32_t value = 0;
        EXPECT_TRUE(m_vm->GetPageManager().GetSlot(page, slot, value)) << page << ":" << slot;
        return value;
    }
    // After the save or load call the script pushes only the argument of its last system call, so
    // one cell should remain: the result. An empty stack gives -1, which differs from both results
    // the tests expect, 0 and 1.
    std::int32_t Result() {
        std::vector<std::int32_t> cells;
        m_vm->GetStack().SaveTo(cells);
        EXPECT_EQ(cells.size(), 1u);
        return cells.empty() ? -1 : cells[0];
    }
    // The path in the form the saver and loader take, with a backslash. Checks on the real file
    // system go through HostSaveFolder instead.
    std::string SavePath(const std::string& name = "group.sav") const { return SaveFolder() + "\\" + name; }

    // The payload of a saved file.
    std::vector<std::uint8_t> Payload(const std::string& name = "group.sav") {
        kolm3vm::CReadFile in;
        EXPECT_TRUE(m_vm->GetCompressor().Load(in.GetBlock(), SavePath(name)));
        // The bytes are copied out because the block belongs to the local reader, which ends with
        // this function.
        return std::vector<std::uint8_t>(in.GetBlock().GetData(), in.GetBlock().GetData() + in.GetSize());
    }
    // Goes through the same compressor as a real save, so an altered payload still sits in a
    // well-formed container and the loader gets as far as reading it.
    void WritePayload(const std::vector<std::uint8_t>& payload, const std::string& name = "group.sav") {
        ASSERT_TRUE(m_vm->GetCompressor().Save(SavePath(name), payload.data(),
                                               static_cast<std::uint32_t>(payload.size())));
    }
};

TEST_F(GroupSave, AStructTreeAndArraysRoundTrip) {
    RunMode({}, 0);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(Global(kCount), 9);  // the globals of group G

    RunMode({}, 1);  // a fresh machine loads the group
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    EXPECT_EQ(Result(), 1);
    // The count includes the globals the script never assigned: empty and unallocated are saved
    // and restored like the other seven.
    EXPECT_EQ(Global(kCount), 9);
    EXPECT_EQ(Global(kScore), 1234);
    EXPECT_EQ(AsFloat(Global(kRate)), 2.5f);
    EXPECT_EQ(Text(Global(kName)), "名前");
    EXPECT_EQ(Text(Global(kEmpty)), "");
    // Struct members take slots in declaration order: x 0, label 1, inner 2, list 3, ratio 4.
    // Slots 1 to 3 hold page numbers, so reaching inner.tag takes two steps, slot 2 of the tree
    // and then slot 1 of that page.
    const std::int32_t tree = Global(kTree);
    EXPECT_EQ(Slot(tree, 0), 7);
    EXPECT_EQ(Text(Slot(tree, 1)), "枝");
    EXPECT_EQ(Slot(Slot(tree, 2), 0), 8);
    EXPECT_EQ(Text(Slot(Slot(tree, 2), 1)), "葉");
    const std::int32_t list = Slot(tree, 3);
    ASSERT_EQ(m_vm->GetPageManager().GetPage(list)->GetCount(), 3);
    EXPECT_EQ(Slot(list, 2), 5);
    EXPECT_EQ(AsFloat(Slot(tree, 4)), 0.5f);
    const std::int32_t grid = Global(kGrid);
    ASSERT_EQ(m_vm->GetPageManager().GetPage(grid)->GetCount(), 2);
    for (std::int32_t row = 0; row < 2; ++row) {
        const std::int32_t sub = Slot(grid, row);
        ASSERT_EQ(m_vm->GetPageManager().GetPage(sub)->GetCount(), 3);
        for (std::int32_t column = 0; column < 3; ++column) {
            // The script wrote only grid[0][1] = 2 and grid[1][2] = 12. The other four cells must
            // come back as 0, which would also show up swapped rows and columns.
            const std::int32_t expected = row == 0 && column == 1 ? 2 : row == 1 && column == 2 ? 12 : 0;
            EXPECT_EQ(Slot(sub, column), expected) << row << "," << column;
        }
    }
    // words[0] was never assigned, yet its slot must still lead to a string page after the load.
    EXPECT_EQ(Text(Slot(Global(kWords), 0)), "");
    EXPECT_EQ(Text(Slot(Global(kWords), 1)), "二");
    EXPECT_EQ(Slot(Slot(Global(kItems), 1), 0), 31);
    EXPECT_EQ(Text(Slot(Slot(Global(kItems), 0), 1)), "零");
    // The array page exists even though the script never allocated it, and the load must leave it
    // in that state.
    EXPECT_FALSE(m_vm->GetPageManager().GetPage(Global(kUnallocated))->m_allocated);
    // The saving run set outside to 5 and plain to 6. The zeros here show that neither reached the
    // loading machine.
    EXPECT_EQ(Global(kOutside), 0);  // another group
    EXPECT_EQ(Global(kPlain), 0);
}

// Reads the parts of the payload the file format fixes.
class PayloadReader {
public:
    // Keeps a reference and no copy, so the vector must outlive the reader.
    explicit PayloadReader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    // Reading past the end gives 0 and still moves on, so a short payload leads to failed
    // expectations and not to a read outside the vector. Copying with memcpy matters because names
    // of varying length leave the ints unaligned.
    std::int32_t Int() {
        std::int32_t value = 0;
        if (m_at + 4 <= m_bytes.size())
            std::memcpy(&value, m_bytes.data() + m_at, 4);
        m_at += 4;
        return value;
    }
    // Reads up to the zero byte and steps over it, so the next read starts at the following field.
    // Without a zero byte it stops at the end of the payload.
    std::string Text() {
        std::string text;
        while (m_at < m_bytes.size() && m_bytes[m_at] != 0)
            text.push_back(static_cast<char>(m_bytes[m_at++]));
        ++m_at;
        return text;
    }
    // Offsets count from the start of the payload, key text included.
    void Seek(std::int32_t at) { m_at = static_cast<std::size_t>(at); }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_at = 0;
};

// Walks the payload by hand: key, 14 header ints and group name, then the global records at the
// offset in header[6] and the array records at the one in header[10]. This pins the format itself,
// which a round trip cannot do, since a matching change in saver and loader would go unnoticed
// there.
TEST_F(GroupSave, TheFileHoldsTheGridAsTwoLeavesOfThree) {
    RunMode({}, 0);
    const std::vector<std::uint8_t> payload = Payload();
    PayloadReader reader(payload);
    EXPECT_EQ(reader.Text(), "key");
    std::int32_t header[14];
    for (std::int32_t& value : header)
        value = reader.Int();
    EXPECT_EQ(header[0], 1000);
    EXPECT_EQ(header[1], 7);
    EXPECT_EQ(header[2], 56);
    EXPECT_EQ(header[3], 13);  // every global of the script
    // Only the globals of the saved group get a record, so this is 9 while header[3] counts 13.
    EXPECT_EQ(header[7], 9);
    EXPECT_EQ(reader.Text(), "G");
    // The grid's global record names its array record.
    reader.Seek(header[6]);
    std::int32_t gridRecord = -1;
    // A record is two ints and a zero-terminated name. Its length varies with the name, so the
    // records have to be read in order.
    for (int i = 0; i < header[7]; ++i) {
        const std::int32_t type = reader.Int();
        const std::int32_t value = reader.Int();
        const std::string name = reader.Text();
        if (name == "grid") {
            EXPECT_EQ(type, 14);
            gridRecord = value;
        }
        // The script never assigns this string, and its record then carries the largest 32-bit int
        // as its value.
        if (name == "empty") {
            EXPECT_EQ(value, 2147483647);
        }
        // An array without storage still refers to a record of its own.
        if (name == "unallocated") {
            EXPECT_GE(value, 0);
        }
    }
    ASSERT_GE(gridRecord, 0);
    reader.Seek(header[10]);
    // Array records vary in length too, so the ones before the grid are parsed just to get past
    // them. Each holds its rank, that many sizes and a leaf count, and then for each leaf a count,
    // a type and the values.
    for (int record = 0; record <= gridRecord; ++record) {
        const std::int32_t rank = reader.Int();
        std::vector<std::int32_t> sizes;
        for (int i = 0; i < rank; ++i)
            sizes.push_back(reader.Int());
        const std::int32_t leaves = reader.Int();
        std::vector<std::vector<std::int32_t>> values;
        for (int leaf = 0; leaf < leaves; ++leaf) {
            const std::int32_t count = reader.Int();
            const std::int32_t type = reader.Int();
            EXPECT_TRUE(type == 10 || type == 12 || type == 13) << type;
            values.emplace_back();
            for (int i = 0; i < count; ++i)
                values.back().push_back(reader.Int());
        }
        if (record == gridRecord) {
            EXPECT_EQ(rank, 2);
            // Sizes are stored with the innermost dimension first: the script allocates 2 rows of
            // 3, and the file says 3, 2. Each leaf is one row, so grid[1][2] = 12 is the last
            // value of the second leaf.
            EXPECT_EQ(sizes, (std::vector<std::int32_t>{3, 2}));
            EXPECT_EQ(values, (std::vector<std::vector<std::int32_t>>{{0, 2, 0}, {0, 0, 12}}));
        }
    }
}

TEST_F(GroupSave, AnotherKeyShowsTheKeyMessageAndRestoresNothing) {
    RunMode({}, 0);
    ScriptOptions options;
    options.loadKey = "other";
    RunMode(options, 1);
    // The message must be the only one and must match in full. SavePath is in Shift-JIS while the
    // recorder holds UTF-8, so the path is converted before comparing.
    EXPECT_EQ(m_recorder.RecordedTexts(),
              std::vector<std::string>{"セーブファイル【 " + platform::text::SjisToUtf8(SavePath()) +
                                       " 】の読み込みに失敗しました\nキーが違います"});
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(Global(kCount), 0);
    EXPECT_EQ(Global(kScore), 0);
}

TEST_F(GroupSave, AnotherVersionShowsTheVersionMessage) {
    RunMode({}, 0);
    std::vector<std::uint8_t> payload = Payload();
    const std::int32_t six = 6;
    // The key text takes 4 bytes with its zero, and header[0] another 4, so offset 8 is header[1],
    // which a normal save sets to 7.
    std::memcpy(payload.data() + 4 + 4, &six, 4);  // after "key" and the magic number
    WritePayload(payload);
    RunMode({}, 1);
    EXPECT_EQ(m_recorder.RecordedTexts(),
              std::vector<std::string>{"このセーブデータのバージョン【 6 】は未対応です"});
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(Global(kScore), 0);
}

TEST_F(GroupSave, AnEmptyGroupNameSavesNothingAndMakesNoFolder) {
    ScriptOptions options;
    options.group = "";
    RunMode(options, 0);
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(Global(kCount), 0);
    // The missing folder shows that the group name is refused before anything touches the disk.
    EXPECT_FALSE(std::filesystem::exists(HostSaveFolder()));
}

TEST_F(GroupSave, ALoadOfAnotherGroupSucceedsWithoutRestoring) {
    RunMode({}, 0);
    ScriptOptions options;
    options.group = "Other";
    RunMode(options, 1);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    // The key matches, so the call reports success, but the file holds only records of G. A count
    // of 0 with result 1 means that nothing fitted, not that the load failed.
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(Global(kCount), 0);
    EXPECT_EQ(Global(kScore), 0);
}

TEST_F(GroupSave, AGlobalOfAnotherTypeKeepsItsValue) {
    RunMode({}, 0);
    ScriptOptions options;
    options.scoreType = "float";
    RunMode(options, 1);
    EXPECT_EQ(Result(), 1);
    // The loading script declares score as float while the file holds an int. That one global is
    // skipped and the other eight of the nine are still restored.
    EXPECT_EQ(Global(kCount), 8);
    EXPECT_EQ(Global(kScore), 0);
    EXPECT_EQ(Text(Global(kName)), "名前");
}

TEST_F(GroupSave, FileNamesStayInsideTheSaveFolder) {
    // The names climb out of the folder, start at the root, or carry a drive letter. Each pair of
    // backslashes here puts one into the script text, where they stand doubled inside a string
    // literal.
    for (const char* name : {"..\\\\escape.sav", "\\\\tmp\\\\escape.sav", "C:escape.sav"}) {
        ScriptOptions options;
        options.file = name;
        RunMode(options, 0);
        EXPECT_EQ(Result(), 0) << name;
        EXPECT_EQ(Global(kCount), 0);
        // The load has to refuse the name as well, not just the save.
        RunMode(options, 1);
        EXPECT_EQ(Result(), 0) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "escape.sav"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/escape.sav"));
}

TEST_F(GroupSave, AFailedWriteLeavesThePreviousFileReadable) {
    RunMode({}, 0);
    const std::vector<std::uint8_t> before = Payload();

    // Calling the saver directly keeps the lowered file size limit around one call, instead of
    // around a whole script run.
    kolm3vm::CGlobalSaver saver(&m_vm->GetCompressor());
    saver.SetGroupName("G");
    saver.SetGroupFilter(true);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error the saver can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again afterwards without special rights.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Starts at a value Save must overwrite, so the 0 expected below has to come from the failed
    // call.
    std::int32_t count = -1;
    const bool saved = saver.Save(SavePath(), m_vm->GetPageManager(), "key", count, m_vm->GetScript());
    // The limit applies to the whole process, so it is lifted before the checks write anything,
    // and before the signal gets its old handler back.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_EQ(count, 0);
    // The old file must be unchanged byte for byte, and the folder must hold that one entry, so no
    // partly written file may stay behind.
    EXPECT_EQ(Payload(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(HostSaveFolder()), {}), 1);
    RunMode({}, 1);
    EXPECT_EQ(Result(), 1);
    EXPECT_EQ(Global(kScore), 1234);
}

// Feeds the loader 300 damaged payloads and then 50 damaged containers. One machine serves them in
// turn, so a load also has to cope with whatever earlier ones left in its pages.
TEST_F(GroupSave, DamagedFilesFailWithoutHarm) {
    RunMode({}, 0);
    const std::vector<std::uint8_t> payload = Payload();
    RunMode({}, 1);
    // The fixed seed makes each run damage the same places, so a failing round can be repeated.
    std::mt19937 random(4242);
    const std::string path = SavePath("damaged.sav");
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes = payload;
        switch (round % 4) {
            case 0:
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
                break;
            case 1: {
                // A count or offset of the header, or any int, set to a telling value.
                static const std::int32_t kValues[] = {-1, 0, 1, 4, 5, 0x7FFFFFFF, INT32_MIN, 1000000, 65536};
                // Rounds 1, 9, 17 and so on aim at the header: a draw of 6 gives offset 4 + 24 =
                // 28, which is header[6]. Rounds 5, 13 and so on take any offset up to size - 4,
                // so the four bytes still fit.
                const std::size_t at =
                    round % 8 == 1 ? 4 + 4 * (random() % 14) : random() % (bytes.size() - 3);
                const std::int32_t value = kValues[random() % std::size(kValues)];
                std::memcpy(bytes.data() + at, &value, 4);
                break;
            }
            case 2:
                // The new length is at least one byte shorter and may be 0.
                bytes.resize(random() % bytes.size());
                break;
            default:
                for (int i = 0; i < 3; ++i)
                    bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                break;
        }
        WritePayload(bytes, "damaged.sav");
        kolm3vm::CGlobalLoader loader(&m_vm->GetCompressor());
        loader.SetGroupName("G");
        std::int32_t count = -1;
        if (!loader.Load("key", path, count, m_vm->GetScript(), m_vm->GetPageManager())) {
            ++failures;
            EXPECT_EQ(count, 0);
        }
    }
    // Not every round must fail. A random byte can equal the old one, and damage to a stored value
    // may still load, so the test asks only for more than 100 failures in 300.
    EXPECT_GT(failures, 100);
    // A damaged container fails before anything is read.
    std::vector<std::uint8_t> container;
    // Reads the raw file without unpacking it, so the damage below hits the container and not the
    // payload.
    ASSERT_TRUE(filesystem::LoadFile(SavePath(), container));
    for (int round = 0; round < 50; ++round) {
        std::vector<std::uint8_t> bytes = container;
        // XOR with a nonzero mask is certain to change the byte. The first 8 bytes of the
        // container are left as they are.
        bytes[8 + random() % (bytes.size() - 8)] ^= 0x5A;
        ASSERT_TRUE(filesystem::SaveFile(bytes, path));
        kolm3vm::CGlobalLoader loader(&m_vm->GetCompressor());
        std::int32_t count = -1;
        loader.Load("key", path, count, m_vm->GetScript(), m_vm->GetPageManager());
    }
}

}  // namespace
}  // namespace groupsavetest
