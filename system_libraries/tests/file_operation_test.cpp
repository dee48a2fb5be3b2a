/*
 * Drives the file operations through their numbered dispatcher, as a script would, and checks each
 * result against the real files of a temporary tree. A small call record turns text arguments, ref
 * ints and an array into argument cells and returns the result cell. The fixture supplies the
 * script-side paths of the game, save and outside folders, while the tests use the host paths of
 * the same tree to prepare and inspect it. Within one test the calls share that tree, so later
 * expectations depend on what earlier calls created, copied or deleted.
 */
#include "system_libraries/fileoperation/file_operation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "platform/dialog/box_recorder.h"
#include "system_libraries/tests/script_folders.h"
#include "system_libraries/tests/string_array.h"

namespace {

namespace fs = std::filesystem;
using kolm3vm::HLLCell;
using systemlibrariestest::CStringArray;

// Calls one operation with text arguments and, after them, ref ints or an
// array; the bool result.
struct FileOperationCall {
    int op;
    std::vector<std::string> texts;
    // Both pointers are borrowed: the operation writes through them, so the vector or array must
    // outlive Run and can be inspected by the caller afterwards. Null leaves the argument out.
    std::vector<int>* ints = nullptr;
    CStringArray* array = nullptr;

    int Run() const {
        // All strings are built before the first address is taken. Growing this vector afterwards
        // would move its elements and leave dangling addresses in the cells.
        std::vector<common::CStringWrapper> strings(texts.begin(), texts.end());
        std::vector<HLLCell> cells;
        for (common::CStringWrapper& s : strings)
            cells.push_back(reinterpret_cast<HLLCell>(&s));
        // A vector of seven ints becomes seven consecutive cells, one ref argument for each
        // element, not one pointer to the whole.
        if (ints) {
            for (int& value : *ints)
                cells.push_back(reinterpret_cast<HLLCell>(&value));
        }
        // The cast to the interface comes first because the cell loses the type: the reader turns
        // it back into an interface pointer, whose address may differ from that of the full
        // object.
        if (array)
            cells.push_back(reinterpret_cast<HLLCell>(static_cast<IVMArray*>(array)));
        // 99 is neither 0 nor 1, so an operation that forgets to set its result fails the
        // comparison in the tests.
        HLLCell result = 99;
        // The check has to be the non-fatal kind: a fatal one returns without a value, which a
        // function returning int can't do.
        EXPECT_TRUE(fileoperation::HLLDispatch(op, cells.data(), &result));
        return static_cast<int>(result);
    }
};

class FileOperationTest : public systemlibrariestest::ScriptFolders {
protected:
    // Gives the time stamp of a local calendar time. It goes through the machine's own time zone,
    // so the expected fields hold wherever the test runs.
    std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
        std::tm local{};
        // tm counts years from 1900 and months from 0: February 2024 is stored as year 124, month
        // 1.
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        // A negative value lets mktime work out whether daylight saving time applies on that date;
        // a fixed 0 could shift the hour by one in summer.
        local.tm_isdst = -1;
        return std::mktime(&local);
    }
};

TEST_F(FileOperationTest, OperationsOnATemporaryTree) {
    ASSERT_TRUE(m_root.Write("game/a.txt", "AAAA") && m_root.Write("game/b.txt", "BB"));
    ASSERT_TRUE(m_root.Write("game/ro/sub/x.txt", "x") && m_root.Write("game/ro/locked.txt", "l") &&
                m_root.Write("game/ro/z.txt", "z"));
    ASSERT_EQ(::chmod(m_root.Host("game/ro/locked.txt").c_str(), 0444), 0);
    ASSERT_TRUE(m_root.Write("game/locked.txt", "old"));
    ASSERT_EQ(::chmod(m_root.Host("game/locked.txt").c_str(), 0444), 0);
    // Starting values of -1 differ from the zeros that a failed query must write, so an untouched
    // ref argument is noticed.
    std::vector<int> size = {-1};
    std::vector<int> times(7, -1);
    CStringArray list;
    struct Case {
        const char* what;
        FileOperationCall call;
        int result;
    };
    // Rows run in order and build on each other. Copying a.txt over b.txt makes the later size 4
    // instead of 2; the folders made by op 8 are then tested by op 7 and listed by op 10; a.txt is
    // deleted and finally copied back from b.txt. Moving or inserting a row can change the results
    // of those below it.
    const Case cases[] = {
        {"a folder is no file", {0, {Game("ro")}}, 0},
        {"a file is a file", {0, {Game("a.txt")}}, 1},
        {"a file is no folder", {7, {Game("a.txt")}}, 0},
        {"a folder is a folder", {7, {Game("ro")}}, 1},
        {"missing: no file", {0, {Game("missing")}}, 0},
        {"missing: no folder", {7, {Game("missing")}}, 0},
        {"copy over an existing file", {2, {Game("b.txt"), Game("a.txt")}}, 1},
        {"the copy holds the source", {6, {Game("b.txt")}, &size}, 1},
        {"copy onto itself, in another case", {2, {Game("A.TXT"), Game("a.txt")}}, 0},
        {"copy over a read-only file", {2, {Game("locked.txt"), Game("a.txt")}}, 0},
        {"times of a missing file", {3, {Game("missing")}, &times}, 0},
        {"size of a folder", {6, {Game("ro")}, &size}, 0},
        {"three nested folders from one path", {8, {Game("n1\\n2\\n3\\")}}, 1},
        {"the deepest of them", {7, {Game("n1\\n2\\n3")}}, 1},
        {"a tree with a read-only file", {9, {Game("ro")}}, 0},
        {"a missing tree", {9, {Game("missing")}}, 0},
        {"an empty folder lists nothing", {10, {Game("n1\\n2\\n3")}, nullptr, &list}, 1},
        {"delete a file", {1, {Game("a.txt")}}, 1},
        {"delete it again", {1, {Game("a.txt")}}, 0},
        {"delete a folder as a file", {1, {Game("n1")}}, 0},
        {"delete a read-only file", {1, {Game("locked.txt")}}, 0},
        {"copy from a missing file", {2, {Game("c.txt"), Game("a.txt")}}, 0},
        {"copy the other way", {2, {Game("a.txt"), Game("b.txt")}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call.Run(), c.result);
        // The rows are told apart by the address of their ref argument. A successful size query
        // must give the 4 bytes of "AAAA", and the query on a folder must reset the variable to 0.
        if (c.call.ints == &size && c.call.op == 6) {
            EXPECT_EQ(size[0], c.result ? 4 : 0);
        }
        if (c.call.ints == &times) {
            EXPECT_EQ(times, std::vector<int>(7, 0));
        }
    }
    // Its original was deleted in the table, so this content proves the last copy, from b.txt back
    // to a.txt.
    EXPECT_EQ(m_root.Read("game/a.txt"), "AAAA");
    EXPECT_EQ(m_root.Read("game/b.txt"), "AAAA");
    EXPECT_EQ(m_root.Read("game/locked.txt"), "old");
    // Even a listing without entries must allocate the script's array once; leaving it alone would
    // not count as an empty result.
    EXPECT_EQ(list.m_allocs, 1);
    EXPECT_TRUE(list.Texts().empty());
    // The sub-folder went first; the read-only file stopped the rest.
    EXPECT_FALSE(m_root.Exists("game/ro/sub"));
    EXPECT_TRUE(m_root.Exists("game/ro/locked.txt"));
    EXPECT_TRUE(m_root.Exists("game/ro/z.txt"));
    // No temporary file of a copy is left behind.
    EXPECT_EQ(m_root.HostNames().size(), 2u);
    std::vector<std::string> gameNames;
    for (const auto& entry : fs::directory_iterator(m_root.Host("game")))
        gameNames.push_back(entry.path().filename());
    // directory_iterator gives no fixed order, so the names are sorted before comparing. The
    // missing c.txt shows that a copy from a missing source creates no target.
    std::sort(gameNames.begin(), gameNames.end());
    EXPECT_EQ(gameNames, (std::vector<std::string>{".keep", "a.txt", "b.txt", "locked.txt", "n1", "ro"}));
}

// Ops 5, 4 and 3 give the last write, last access and creation time. Each fills seven ints: year,
// month, day, weekday with Sunday as 0, hour, minute, second.
TEST_F(FileOperationTest, FileTimesInLocalCalendarFields) {
    ASSERT_TRUE(m_root.Write("save/t.dat", "t"));
    // Thursday 29 February 2024, 13:45:30; Sunday 31 December 2023, 23:59:58.
    const std::time_t write = LocalTime(2024, 2, 29, 13, 45, 30);
    const std::time_t access = LocalTime(2023, 12, 31, 23, 59, 58);
    // utimensat expects the access time first and the write time second. Two different stamps make
    // a mix-up of ops 4 and 5 visible.
    const timespec stamps[2] = {{access, 0}, {write, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_root.Host("save/t.dat").c_str(), stamps, 0), 0);
    std::vector<int> fields(7, -1);
    // The file was written as t.dat, so this call also checks that the name is found without
    // regard to case.
    EXPECT_EQ((FileOperationCall{5, {Save("T.DAT")}, &fields}.Run()), 1);
    // The 4 between day and hour is the weekday, Thursday.
    EXPECT_EQ(fields, (std::vector<int>{2024, 2, 29, 4, 13, 45, 30}));
    EXPECT_EQ((FileOperationCall{4, {Save("t.dat")}, &fields}.Run()), 1);
    EXPECT_EQ(fields, (std::vector<int>{2023, 12, 31, 0, 23, 59, 58}));
    // Creation: the birth time (just now) where the file system keeps one,
    // else the last write time.
    EXPECT_EQ((FileOperationCall{3, {Save("t.dat")}, &fields}.Run()), 1);
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // February 2024 means the write time was used, which is accepted as it stands. Otherwise the
    // value must be a birth time, and the file was created moments ago, so its year is the current
    // one.
    if (fields[0] != 2024 || fields[1] != 2) {
        EXPECT_EQ(fields[0], today.tm_year + 1900);
    }
    // A folder has no file times.
    EXPECT_EQ((FileOperationCall{5, {Game("")}, &fields}.Run()), 0);
    // The fields still held the creation time from the call before; failure has to overwrite them
    // with zeros.
    EXPECT_EQ(fields, std::vector<int>(7, 0));
}

// Op 10 lists files and op 11 lists folders. Both fill the same array again, so each call must
// also replace what the previous one left there.
TEST_F(FileOperationTest, ListsAreSortedWithoutDotfilesAndFoundWithoutCase) {
    for (const char* name : {"save/b.txt", "save/a.txt", "save/.hidden", "save/C.txt", "save/d/x",
                             "save/.e/x", "save/\xC3\xA9.txt", "save/\xE3\x81\x82.txt"})
        ASSERT_TRUE(m_root.Write(name, "1"));
    // The link points to a folder, the case in which following it would move the entry from the
    // file list to the folder list.
    ASSERT_EQ(::symlink(m_root.Host("save/d").c_str(), m_root.Host("save/link").c_str()), 0);
    CStringArray list;
    EXPECT_EQ((FileOperationCall{10, {Save("")}, nullptr, &list}.Run()), 1);
    // The link is an entry of its own, listed with the files.
    // "é" has no Shift-JIS form: that name is left out; "あ" is listed in Shift-JIS.
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"C.txt", "a.txt", "b.txt", "link", "\x82\xA0.txt"}));
    // The first character of the folder's path is replaced by a backslash, so a path that starts
    // with one must lead to the same folder.
    EXPECT_EQ((FileOperationCall{11, {"\\" + Save("").substr(1)}, nullptr, &list}.Run()), 1);
    // Dot names are left out for files only: the folder .e is listed while .hidden was not.
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{".e", "d"}));
    EXPECT_EQ((FileOperationCall{0, {m_root.System("SAVE\\A.TXT")}}.Run()), 1);
    // A missing folder is a success with an empty list, not a failure. The two folder names from
    // the call before must be gone.
    EXPECT_EQ((FileOperationCall{10, {Save("missing")}, nullptr, &list}.Run()), 1);
    EXPECT_TRUE(list.Texts().empty());
}

// Deletes a tree that holds a link to a file at its top and a link to a folder deeper down.
// Following either one would destroy data outside the tree.
TEST_F(FileOperationTest, TreeDeleteRemovesLinksAndLeavesTheirTargets) {
    ASSERT_TRUE(m_root.Write("outside/target.txt", "t") && m_root.Write("outside/dir/inner.txt", "i"));
    ASSERT_TRUE(m_root.Write("game/tree/a/b/c/deep.txt", "d") && m_root.Write("game/tree/top.txt", "t"));
    ASSERT_EQ(
        ::symlink(m_root.Host("outside/target.txt").c_str(), m_root.Host("game/tree/file-link").c_str()), 0);
    ASSERT_EQ(::symlink(m_root.Host("outside/dir").c_str(), m_root.Host("game/tree/a/folder-link").c_str()),
              0);
    // The upper-case name must find the folder "tree", and the result is 1 only if the whole tree
    // went.
    EXPECT_EQ((FileOperationCall{9, {Game("TREE")}}.Run()), 1);
    EXPECT_FALSE(m_root.Exists("game/tree"));
    EXPECT_EQ(m_root.Read("outside/target.txt"), "t");
    EXPECT_EQ(m_root.Read("outside/dir/inner.txt"), "i");
    // A dotfile stays, and so does its folder.
    ASSERT_TRUE(m_root.Write("game/dotted/.keep", "k") && m_root.Write("game/dotted/f", "f"));
    // The deletion isn't all or nothing: f is removed, then the folder can't be, because .keep is
    // still in it, and the result is 0.
    EXPECT_EQ((FileOperationCall{9, {Game("dotted\\")}}.Run()), 0);
    EXPECT_TRUE(m_root.Exists("game/dotted/.keep"));
    EXPECT_FALSE(m_root.Exists("game/dotted/f"));
}

// Deleting, copying to a target, creating folders and deleting trees must stay within the game and
// save folders. The rows also try to leave by "..", and name a root or nothing at all.
TEST_F(FileOperationTest, WritesOutsideTheGameAndSaveFoldersAreRefused) {
    ASSERT_TRUE(m_root.Write("outside/keep/file.txt", "k") && m_root.Write("game/src.txt", "s"));
    platform::dialog::CBoxRecorder recorder;
    const FileOperationCall refused[] = {
        {1, {Outside("outside\\keep\\file.txt")}},
        {2, {Outside("outside\\copy.txt"), Game("src.txt")}},
        {8, {Outside("outside\\new\\")}},
        {9, {Outside("outside")}},
        {9, {Game("..\\outside")}},
        {9, {""}},
        {9, {"\\"}},
        {9, {"C:\\"}},
    };
    for (const FileOperationCall& call : refused) {
        SCOPED_TRACE(call.texts[0]);
        EXPECT_EQ(call.Run(), 0);
    }
    EXPECT_EQ(m_root.Read("outside/keep/file.txt"), "k");
    EXPECT_FALSE(m_root.Exists("outside/copy.txt"));
    EXPECT_FALSE(m_root.Exists("outside/new"));
    const std::vector<std::string> debug = recorder.RecordedDebugTexts();
    // One debug text for each of the eight refused calls, in table order, so the first belongs to
    // the deletion of file.txt.
    ASSERT_EQ(debug.size(), 8u);
    EXPECT_NE(debug[0].find("file.txt"), std::string::npos) << debug[0];
    // The copy's source is a read: unconfined.
    EXPECT_EQ((FileOperationCall{2, {Game("in.txt"), Outside("outside\\keep\\file.txt")}}.Run()), 1);
    EXPECT_EQ(m_root.Read("game/in.txt"), "k");
}

TEST_F(FileOperationTest, SizeAboveTheIntRangeIsCappedAndUnknownOpsAreRefused) {
    ASSERT_TRUE(m_root.Write("game/big.bin", ""));
    // truncate extends the empty file to 3 x 2^30 = 3221225472 bytes without writing them. That is
    // above INT_MAX, 2147483647; the LL keeps the shift itself from overflowing an int.
    ASSERT_EQ(::truncate(m_root.Host("game/big.bin").c_str(), 3LL << 30), 0);
    std::vector<int> size = {0};
    EXPECT_EQ((FileOperationCall{6, {Game("big.bin")}, &size}.Run()), 1);
    EXPECT_EQ(size[0], INT_MAX);
    HLLCell result = 7;
    // 12 is the first number after the known operations. It must be refused before the arguments
    // are read, since they are null here, and the result cell must keep its 7.
    EXPECT_FALSE(fileoperation::HLLDispatch(12, nullptr, &result));
    EXPECT_EQ(result, 7u);
}

}  // namespace
