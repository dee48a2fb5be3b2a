/*
 * Checks how the file layer maps system paths, in Shift-JIS with either separator and any letter
 * case, onto host paths, and what opening, listing, seeking and atomic writing do with them. The
 * fixture gives a temporary folder: Sjis builds the path handed to the layer, and m_folder.Host
 * the host path its answer is compared with. Files are mostly prepared and read back through the
 * folder object or std::filesystem, so the checks do not rest on the layer agreeing with itself.
 * The tests need a case-sensitive host file system with FIFOs and symbolic links.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/host_file.h"
#include "platform/file/host_path.h"
#include "platform/text/sjis.h"
#include "testing/scoped_file_size_limit.h"
#include "testing/temp_folder.h"

namespace pf = platform::file;
namespace fs = std::filesystem;

namespace {

// A fresh host folder per test, seen both as a host path and as a system path.
class FileLayer : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test works on a
    // folder that was not made.
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // The system path of a name below the folder; `utf8` may use '\'.
    std::string Sjis(const std::string& utf8) const {
        // The name is converted before the folder is put in front, so System is handed Shift-JIS
        // bytes, not UTF-8.
        return m_folder.System(platform::text::Utf8ToSjis(utf8));
    }

    testsupport::TempFolder m_folder{"veltorun-file"};
};

// Makes a single read of at most 64 bytes, so longer contents would come back cut. A failed read
// gives the same empty string as an empty file. The descriptor stays open; the caller closes it.
std::string ReadAll(int fd) {
    std::string bytes(64, '\0');
    const auto got = pf::Read(fd, bytes.data(), bytes.size());
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

}  // namespace

TEST_F(FileLayer, FindsEveryNameWhateverItsCase) {
    m_folder.Write("data/Sub/file.txt", "payload");
    EXPECT_EQ(pf::ResolvePath(Sjis("Data\\Sub\\FILE.TXT")), m_folder.Host("data/Sub/file.txt"));
    // Both separators may stand in one path.
    EXPECT_EQ(pf::ResolvePath(Sjis("DATA/sub\\File.Txt")), m_folder.Host("data/Sub/file.txt"));

    // The open gets the path as given, not the resolved one, so it has to find the name on disk by
    // itself.
    const int fd = pf::OpenForRead(Sjis("Data\\Sub\\FILE.TXT"));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadAll(fd), "payload");
    EXPECT_TRUE(pf::Close(fd));
}

TEST_F(FileLayer, ExactCaseWinsOverAnotherCase) {
    // On a file system that ignores case the second write would replace the first file and the
    // test would mean nothing.
    m_folder.Write("File.txt", "upper");
    m_folder.Write("file.txt", "lower");
    EXPECT_EQ(pf::ResolvePath(Sjis("file.txt")), m_folder.Host("file.txt"));
    EXPECT_EQ(pf::ResolvePath(Sjis("File.txt")), m_folder.Host("File.txt"));
    // Neither exact: the smallest in byte order, so the choice never varies.
    EXPECT_EQ(pf::ResolvePath(Sjis("FILE.TXT")), m_folder.Host("File.txt"));
}

TEST_F(FileLayer, NewFileKeepsItsCaseInTheExistingFolder) {
    // Only the folders exist: they take their spelling from the disk, while New.Sav, not there
    // yet, keeps the one it was given.
    fs::create_directories(m_folder.Host("data/Saves"));
    EXPECT_EQ(pf::ResolvePath(Sjis("DATA\\saves\\New.Sav")), m_folder.Host("data/Saves/New.Sav"));
    // Below a missing folder every name stays as given.
    EXPECT_EQ(pf::ResolvePath(Sjis("Data\\Missing\\X")), m_folder.Host("data/Missing/X"));

    // The file must land where ResolvePath pointed. Reading it back by its host name fails if a
    // second folder DATA was made instead.
    const int fd = pf::CreateForWrite(Sjis("DATA\\saves\\New.Sav"));
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(pf::Write(fd, "abc", 3));
    EXPECT_TRUE(pf::Close(fd));
    EXPECT_EQ(m_folder.Read("data/Saves/New.Sav"), "abc");
}

TEST_F(FileLayer, TrailByte5CIsNotASeparator) {
    // "表" is 0x95 0x5C in Shift-JIS: one folder name, not "\x95" and "".
    m_folder.Write("表示/ソフト.txt", "jp");
    // The only real separator stands between the two names. ソ is 0x83 0x5C, so the file name holds
    // a trail byte equal to '\' as well.
    const std::string path = Sjis("表示\\ソフト.TXT");
    EXPECT_EQ(pf::ResolvePath(path), m_folder.Host("表示/ソフト.txt"));
    pf::EntryInfo info;
    ASSERT_TRUE(pf::GetEntryInfo(path, info));
    EXPECT_TRUE(info.isRegular);
}

TEST_F(FileLayer, RelativeDotAndDrivePaths) {
    m_folder.Write("game/data/a.txt", "a");
    // The current folder belongs to the whole process, so it is kept here and put back below for
    // the tests that follow.
    const fs::path previous = fs::current_path();
    fs::current_path(m_folder.Host("game"));
    EXPECT_EQ(pf::ResolvePath("DATA\\A.TXT"), m_folder.Host("game/data/a.txt"));
    // No x exists in data, so ".." must strike out the name before it in the path's text: Data, x,
    // .. and a.txt leave Data/a.txt.
    EXPECT_EQ(pf::ResolvePath(".\\Data\\.\\x\\..\\a.txt"), m_folder.Host("game/data/a.txt"));
    EXPECT_EQ(pf::ResolvePath("..\\Game"), m_folder.Host("game"));
    std::string current;
    EXPECT_TRUE(pf::GetCurrentFolder(current));
    EXPECT_EQ(current, m_folder.System("game"));
    // Relative and in another case: from game, "Data" has to find game/data.
    EXPECT_TRUE(pf::SetCurrentFolder("Data"));
    EXPECT_EQ(fs::current_path(), fs::path(m_folder.Host("game/data")));
    fs::current_path(previous);

    // The drive prefix is dropped and the rest is taken as an absolute path.
    EXPECT_EQ(pf::ResolvePath("C:" + Sjis("GAME")), m_folder.Host("game"));
    // At the root, ".." stays at the root.
    EXPECT_EQ(pf::ResolvePath("\\..\\.."), "/");
    EXPECT_EQ(pf::ResolvePath(""), "");
    EXPECT_EQ(pf::ResolvePath(std::string("a\x81", 2)), "");  // cut double-byte character
}

TEST_F(FileLayer, HostPathsComeBackAsShiftJis) {
    std::string sjis;
    ASSERT_TRUE(pf::HostPathToSjis("/home/表", sjis));
    EXPECT_EQ(sjis, "\\home\\" + platform::text::Utf8ToSjis("表"));
    EXPECT_FALSE(pf::HostPathToSjis("/home/a\\b", sjis));  // would read back as two names
    EXPECT_FALSE(pf::HostPathToSjis("/home/\xF0\x9F\x98\x80", sjis));
}

TEST_F(FileLayer, ListingMapsHiddenAndSystemEntries) {
    m_folder.Write("plain.txt", "");
    m_folder.Write(".hidden", "");
    m_folder.Write("表.txt", "");
    m_folder.Write("\xF0\x9F\x98\x80.txt", "");  // no Shift-JIS form
    fs::create_directories(m_folder.Host("Folder"));
    ASSERT_EQ(::mkfifo(m_folder.Host("pipe").c_str(), 0600), 0);
    // The target is never made. Such a link is listed as a system entry, while link.txt, whose
    // target exists, counts as a plain file.
    fs::create_symlink(m_folder.Host("nowhere"), m_folder.Host("dangling"));
    fs::create_symlink(m_folder.Host("plain.txt"), m_folder.Host("link.txt"));

    std::vector<pf::FolderEntry> entries;
    ASSERT_TRUE(pf::ListFolder(Sjis("FOLDER\\.."), entries));
    // Sorting makes the comparison independent of the order the folder is read in. std::string
    // compares bytes as unsigned, so the name starting with 0x95 comes last.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    struct Expected {
        std::string name;
        bool isDirectory, hidden, system;
    };
    // Eight entries were made and seven are expected: the name without a Shift-JIS form is left
    // out, and the listing still succeeds.
    const std::vector<Expected> expected = {
        {".hidden", false, true, false},
        {"Folder", true, false, false},
        {"dangling", false, false, true},
        {"link.txt", false, false, false},
        {"pipe", false, false, true},
        {"plain.txt", false, false, false},
        {platform::text::Utf8ToSjis("表.txt"), false, false, false},
    };
    // Fatal on purpose of the loop below, which indexes entries by the size of expected.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].isDirectory, expected[i].isDirectory);
        EXPECT_EQ(entries[i].hidden, expected[i].hidden);
        EXPECT_EQ(entries[i].system, expected[i].system);
    }

    pf::EntryInfo info;
    ASSERT_TRUE(pf::GetEntryInfo(Sjis("dangling"), info));
    EXPECT_TRUE(info.system);
    ASSERT_TRUE(pf::GetEntryInfo(Sjis(".HIDDEN"), info));
    EXPECT_TRUE(info.hidden);
    EXPECT_FALSE(pf::GetEntryInfo(Sjis("missing"), info));
    // The list still holds the seven entries from above; a failed listing must empty it.
    EXPECT_FALSE(pf::ListFolder(Sjis("missing"), entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(FileLayer, OnlyRegularFilesOpen) {
    fs::create_directories(m_folder.Host("dir"));
    ASSERT_EQ(::mkfifo(m_folder.Host("pipe").c_str(), 0600), 0);
    EXPECT_LT(pf::OpenForRead(Sjis("dir")), 0);
    // A plain blocking open of a FIFO for reading waits for a writer, and here none ever comes.
    EXPECT_LT(pf::OpenForRead(Sjis("pipe")), 0);  // and does not block
    EXPECT_LT(pf::OpenForRead(Sjis("missing")), 0);
    EXPECT_LT(pf::CreateForWrite(Sjis("dir")), 0);
    EXPECT_LT(pf::CreateForWrite(Sjis("missing\\x")), 0);
}

TEST_F(FileLayer, SeekReadAndSize) {
    m_folder.Write("f.bin", "0123456789");
    const int fd = pf::OpenForRead(Sjis("f.bin"));
    ASSERT_GE(fd, 0);
    std::uint64_t size = 0;
    EXPECT_TRUE(pf::GetSize(fd, size));
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(pf::Seek(fd, 7));
    char bytes[8] = {};
    // Eight bytes are asked for, but from offset 7 of 10 only three are left.
    EXPECT_EQ(pf::Read(fd, bytes, sizeof bytes), 3);  // short only at the end
    EXPECT_EQ(std::string(bytes, 3), "789");
    EXPECT_TRUE(pf::Close(fd));
}

TEST_F(FileLayer, MakeFolderOnlyWhereAFolderCanBe) {
    EXPECT_TRUE(pf::MakeFolder(Sjis("New")));
    EXPECT_TRUE(fs::is_directory(m_folder.Host("New")));
    EXPECT_TRUE(pf::MakeFolder(Sjis("new")));  // exists under another case
    m_folder.Write("file", "");
    EXPECT_FALSE(pf::MakeFolder(Sjis("file")));
    // Only the last name of a path is made, not the missing folders above it.
    EXPECT_FALSE(pf::MakeFolder(Sjis("missing\\child")));
}

TEST_F(FileLayer, AtomicWriteReplacesWholeAndKeepsPermissions) {
    m_folder.Write("Save.dat", "old contents");
    ::chmod(m_folder.Host("Save.dat").c_str(), 0640);
    // The explicit length of 9 takes in the zero byte; without it the string would end at "new".
    const std::string bytes("new\0bytes", 9);
    EXPECT_TRUE(pf::WriteFileAtomic(Sjis("SAVE.DAT"), bytes.data(), bytes.size()));
    EXPECT_EQ(m_folder.Read("Save.dat"), bytes);
    struct stat st;
    ASSERT_EQ(::stat(m_folder.Host("Save.dat").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits, with set-id and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(m_folder.HostNames(), std::vector<std::string>{"Save.dat"});  // no temporary left

    EXPECT_TRUE(pf::WriteFileAtomic(Sjis("Fresh.dat"), "", 0));
    EXPECT_EQ(m_folder.Read("Fresh.dat"), "");
}

TEST_F(FileLayer, FailedAtomicWriteLeavesThePreviousFile) {
    m_folder.Write("Save.dat", "previous");

    // A write that runs out of room: the file-size limit stands in for a full disk.
    const std::string big(64 * 1024, 'x');
    // Starts as true, so the check below passes only if the call ran and reported failure.
    bool written = true;
    {
        // The limit of 1024 bytes lies far below the 65536 to be written. It lasts only for this
        // block, before the results are checked.
        testsupport::ScopedFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Ok());
        written = pf::WriteFileAtomic(Sjis("Save.dat"), big.data(), big.size());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(m_folder.Read("Save.dat"), "previous");
    EXPECT_EQ(m_folder.HostNames(), std::vector<std::string>{"Save.dat"});

    // A target that cannot be replaced by a file.
    fs::create_directories(m_folder.Host("Folder/inside"));
    // The folder is not empty, and afterwards it must still be there with no temporary file beside
    // it.
    EXPECT_FALSE(pf::WriteFileAtomic(Sjis("Folder"), "x", 1));
    EXPECT_TRUE(fs::is_directory(m_folder.Host("Folder/inside")));
    EXPECT_EQ(m_folder.HostNames(), (std::vector<std::string>{"Folder", "Save.dat"}));

    EXPECT_FALSE(pf::WriteFileAtomic(Sjis("missing\\Save.dat"), "x", 1));
}
