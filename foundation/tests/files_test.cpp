/*
 * Checks the filesystem helpers against real entries on the host: path editing, bounded reads and
 * writes, whole-file load and save, listings, wildcard searches and the checks on names given by
 * scripts. Tests that need a disk use a fresh temporary folder, set up through host paths and then
 * reached through Shift-JIS paths with backslashes, often in another letter case. Results are read
 * back on the host side, so a fault in the code under test cannot hide itself. The base folder and
 * the environment belong to the whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/file.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/files/find_file.h"
#include "foundation/text/sjis_literal.h"
#include "testing/scoped_file_size_limit.h"
#include "testing/temp_folder.h"

using common::SJ;
using filesystem::CFile;
using filesystem::CFilePath;
namespace fs = std::filesystem;

namespace {

// The second byte equals an ASCII backslash. Code that scans byte by byte would split the name
// there, so this string appears wherever separators matter.
const std::string kHyoSjis = SJ("表");  // 0x95 0x5C

// A fresh host folder per test, known to the code under test by its
// Shift-JIS path.
class Files : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }

    // The Shift-JIS path of a name (Shift-JIS, backslashes) below the folder.
    std::string P(const std::string& name) const { return m_folder.System(name); }

    testsupport::TempFolder m_folder{"veltorun-files"};
};

// Sets (or, given null, removes) an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied before the change, because setenv may invalidate the pointer that
    // getenv returned.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty optional means the variable did not exist, so it is removed again rather than left
    // as an empty string.
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Takes over one reference and gives it up at scope end, even when an ASSERT returns early. Null
// is accepted because a failed load yields it. Copying one would release the same reference twice.
struct MemoryRef {
    IMemory* block;
    ~MemoryRef() {
        if (block)
            block->Release();
    }
};

}  // namespace

// --- paths ---------------------------------------------------------------

TEST(FilePath, BackslashesAtTheEnd) {
    struct Case {
        std::string path, added, removed;
    };
    // Removing takes one backslash at most, so two become one. Only a letter makes a drive root:
    // "1:\" loses its backslash. In the last row the final 0x5C is a trail byte, so adding still
    // appends and removing changes nothing.
    const Case cases[] = {
        {"", "", ""},
        {"a", "a\\", "a"},
        {"a\\", "a\\", "a"},
        {"a\\\\", "a\\\\", "a\\"},
        {"C:\\", "C:\\", "C:\\"},  // a drive root keeps its backslash
        {"z:\\", "z:\\", "z:\\"},
        {"1:\\", "1:\\", "1:"},
        {"\\", "\\", "\\"},  // so does the host's root
        {"a" + kHyoSjis, "a" + kHyoSjis + "\\", "a" + kHyoSjis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFilePath added(c.path);
        added.AddLastBackslash();
        EXPECT_EQ(added.GetPath(), c.added);
        // Starts again from the input, so removal is not tested on a path that was just extended.
        CFilePath removed(c.path);
        removed.RemoveLastBackslash();
        EXPECT_EQ(removed.GetPath(), c.removed);
    }
}

TEST(FilePath, PartsStepOverTrailByte5C) {
    CFilePath path(kHyoSjis + "\\sub" + kHyoSjis);
    // The bytes are 95 5C 5C 's' 'u' 'b' 95 5C. The separator is at index 2; a plain search for
    // the last 0x5C would answer 7.
    EXPECT_EQ(path.FindLastBackslash(), 2);
    EXPECT_EQ(path.GetFolder(), kHyoSjis);
    EXPECT_EQ(path.GetFileName(), "sub" + kHyoSjis);
    // The path ends in a 0x5C byte that is no separator, so Append still has to insert one.
    path.Append("x.dat");
    EXPECT_EQ(path.GetPath(), kHyoSjis + "\\sub" + kHyoSjis + "\\x.dat");

    CFilePath plain("a" + kHyoSjis);
    EXPECT_EQ(plain.FindLastBackslash(), -1);
    EXPECT_EQ(plain.GetFolder(), "");
    EXPECT_EQ(plain.GetFileName(), "a" + kHyoSjis);
    EXPECT_EQ(CFilePath().FindLastBackslash(), -1);

    CFilePath empty;
    // No separator goes in front of the first part, since "\name" would start at the root.
    empty.Append("name");
    EXPECT_EQ(empty.GetPath(), "name");
}

TEST(FilePath, StartFolders) {
    // The base folder is shared by all tests in the process. The checks up to the restore are
    // EXPECTs, which do not return early, so it is put back even when one fails.
    const std::string saved = filesystem::GetBaseFolderPath();
    filesystem::SetBaseFolderPath("\\games\\" + kHyoSjis + "\\");
    CFilePath base;
    base.SetBaseFolder();
    EXPECT_EQ(base.GetPath(), "\\games\\" + kHyoSjis);

    // A home where nothing can be created: both folders fall back to the base folder.
    {
        ScopedEnv home("HOME", "/proc/no-such-home");
        // Removed so that settings of the machine running the tests cannot lead away from the
        // unusable home.
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        CFilePath documents;
        documents.SetMyDocumentsFolder();
        EXPECT_EQ(documents.GetPath(), "\\games\\" + kHyoSjis);
        CFilePath appData;
        appData.SetAppDataFolder();
        EXPECT_EQ(appData.GetPath(), "\\games\\" + kHyoSjis);
    }
    filesystem::SetBaseFolderPath(saved);

    CFilePath exe;
    exe.SetExecutablePath();
    // Tied to the name of the test binary: renaming that target breaks this line.
    EXPECT_EQ(exe.GetFileName(), "foundation_tests");
    EXPECT_TRUE(filesystem::FileExists(exe.GetPath()));
}

TEST_F(Files, DocumentsFolderIsCreatedUnderHome) {
    ScopedEnv home("HOME", m_folder.Host().c_str());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    CFilePath documents;
    documents.SetMyDocumentsFolder();
    EXPECT_EQ(documents.GetPath(), P("Documents"));
    EXPECT_TRUE(fs::is_directory(m_folder.Host("Documents")));
}

// --- CFile ---------------------------------------------------------------

TEST_F(Files, ReadBoundsFollowTheSize) {
    m_folder.Write("f.bin", "0123456789");
    CFile file;
    // The file was written as "f.bin", so opening also proves that letter case is ignored.
    ASSERT_TRUE(file.Open(P("F.BIN")));
    EXPECT_EQ(file.GetSize(), 10u);
    EXPECT_FALSE(file.Seek(10));  // the exact size is not a valid position
    ASSERT_TRUE(file.Seek(9));
    char byte = 0;
    EXPECT_TRUE(file.Read(&byte, 1));
    EXPECT_EQ(byte, '9');
    // Reading can reach position 10, although Seek refuses it.
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_TRUE(file.Read(&byte, 0));  // nothing, at the end: fine
    EXPECT_FALSE(file.Read(&byte, 1));

    ASSERT_TRUE(file.Seek(2));
    char bytes[16];
    EXPECT_FALSE(file.Read(bytes, 9));            // 2 + 9 > 10
    // 2 + 0xFFFFFFFF is 1 in 32 bits, which would pass a check against the size of 10 and overrun
    // the buffer.
    EXPECT_FALSE(file.Read(bytes, 0xFFFFFFFFu));  // would wrap in 32 bits
    // A refused read leaves the position alone, so the next one starts at 2 and takes exactly the
    // 8 bytes left.
    EXPECT_EQ(file.GetPosition(), 2u);
    EXPECT_TRUE(file.Read(bytes, 8));
    EXPECT_EQ(std::string(bytes, 8), "23456789");

    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close());  // nothing open
    // Zero bytes can be read at the end of an open file, but not without a file.
    EXPECT_FALSE(file.Read(&byte, 0));
    EXPECT_FALSE(file.Seek(0));
    EXPECT_FALSE(file.Open(P("missing")));
}

TEST_F(Files, WritesComeBackThroughTheReaders) {
    CFile out;
    ASSERT_TRUE(out.Create(P("data.bin")));
    // A file being written reports this constant, not the number of bytes so far.
    EXPECT_EQ(out.GetSize(), CFile::kUnboundedSize);
    EXPECT_TRUE(out.WriteInt(0x12345678));
    EXPECT_TRUE(out.WriteInt(-2));
    // With true a 0 byte follows the text; with false only the text itself is written.
    EXPECT_TRUE(out.WriteString("name", true));
    EXPECT_TRUE(out.WriteString("", true));
    EXPECT_TRUE(out.WriteString("RI", false));
    EXPECT_TRUE(out.WriteString(std::string("F\0x!", 4), false));
    EXPECT_TRUE(out.WriteString("tail", false));
    // 4 + 4 for the integers, 5 for "name" and its 0, 1 for the empty string, then 2 + 4 + 4.
    EXPECT_EQ(out.GetPosition(), 24u);
    EXPECT_TRUE(out.Close());
    // Integers are stored low byte first. Of the two 0 bytes after "name", one ends it and the
    // other is the whole empty string.
    EXPECT_EQ(m_folder.Read("data.bin"),
              std::string("\x78\x56\x34\x12\xFE\xFF\xFF\xFFname\0\0RIF\0x!tail", 24));

    CFile in;
    ASSERT_TRUE(in.Open(P("data.bin")));
    int value = 0;
    EXPECT_TRUE(in.ReadInt(value));
    EXPECT_EQ(value, 0x12345678);
    EXPECT_TRUE(in.ReadInt(value));
    EXPECT_EQ(value, -2);
    std::string text = "old";
    EXPECT_TRUE(in.ReadString(text));
    EXPECT_EQ(text, "name");
    EXPECT_TRUE(in.ReadString(text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(in.ReadFourCC(text));
    EXPECT_EQ(text, "RIF");  // ends at the 0 byte among the four
    // The four bytes at 14 to 17 are all consumed, although the text keeps three.
    EXPECT_EQ(in.GetPosition(), 18u);
    EXPECT_FALSE(in.ReadString(text));  // "x!tail" has no 0 byte
    ASSERT_TRUE(in.Seek(22));
    EXPECT_FALSE(in.ReadFourCC(text));  // two bytes left
    EXPECT_FALSE(in.ReadInt(value));

    // Create replaces an existing file.
    ASSERT_TRUE(out.Create(P("DATA.BIN")));
    // Closing without a write leaves the file empty, and "DATA.BIN" has reused the existing
    // "data.bin".
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(m_folder.Read("data.bin"), "");
    EXPECT_FALSE(out.WriteInt(1));  // closed
    // Create does not make missing parent folders.
    EXPECT_FALSE(out.Create(P("missing\\x.bin")));
}

// --- whole files ---------------------------------------------------------

TEST_F(Files, LoadMissingEmptyAndFull) {
    m_folder.Write("empty", "");
    m_folder.Write("data/Sub/file.txt", "contents");

    // Filled beforehand, so that loading the empty file has to clear old contents.
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_FALSE(filesystem::LoadFile(P("missing"), bytes));
    EXPECT_TRUE(filesystem::LoadFile(P("empty"), bytes));
    EXPECT_TRUE(bytes.empty());
    // The lookup finds data/Sub/file.txt whatever case the path is given in.
    EXPECT_TRUE(filesystem::LoadFile(P("Data\\Sub\\FILE.TXT"), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "contents");
    EXPECT_FALSE(filesystem::LoadFile(P("data"), bytes));  // a folder

    EXPECT_EQ(filesystem::LoadFileToMemory(P("missing")), nullptr);
    // An empty file still gives a block, with no buffer and size 0; only a failed load gives null.
    MemoryRef empty{filesystem::LoadFileToMemory(P("empty"))};
    ASSERT_NE(empty.block, nullptr);
    EXPECT_EQ(empty.block->GetBuffer(), nullptr);
    EXPECT_EQ(empty.block->GetSize(), 0);
    MemoryRef full{filesystem::LoadFileToMemory(P("DATA\\sub\\file.txt"))};
    ASSERT_NE(full.block, nullptr);
    ASSERT_EQ(full.block->GetSize(), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(full.block->GetBuffer()), 8), "contents");

    EXPECT_EQ(filesystem::GetFileSize(P("data\\sub\\FILE.txt")), 8u);
    // A missing file and an empty one both report 0, so the size cannot tell them apart.
    EXPECT_EQ(filesystem::GetFileSize(P("missing")), 0u);
}

TEST_F(Files, SaveReplacesWholeOrNotAtAll) {
    m_folder.Write("Volume.sav", "previous");
    // The 0 and 0xFF bytes would expose any handling of the data as text.
    const std::vector<std::uint8_t> bytes = {'n', 0, 'e', 0xFF, 'w'};
    EXPECT_TRUE(filesystem::SaveFile(bytes, P("VOLUME.SAV")));
    EXPECT_EQ(m_folder.Read("Volume.sav"), std::string("n\0e\xFFw", 5));
    EXPECT_TRUE(filesystem::SaveFile(std::vector<std::uint8_t>(), P("new.sav")));
    EXPECT_EQ(m_folder.Read("new.sav"), "");

    // Out of room half way (the file-size limit stands in for a full disk):
    // the previous file survives and no temporary is left behind.
    const std::vector<std::uint8_t> big(64 * 1024, 'x');
    // Declared outside the block so that the result is checked after the limit has ended. Starting
    // as true, it fails the check unless SaveFile reports failure.
    bool written = true;
    {
        testsupport::ScopedFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Ok());
        written = filesystem::SaveFile(big, P("Volume.sav"));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(m_folder.Read("Volume.sav"), std::string("n\0e\xFFw", 5));
    // Lists the host folder itself, so a leftover temporary file would show up under any name.
    EXPECT_EQ(m_folder.HostNames(), (std::vector<std::string>{"Volume.sav", "new.sav"}));

    EXPECT_FALSE(filesystem::SaveFile(bytes, P("missing\\x.sav")));
}

// --- existence and listings ----------------------------------------------

TEST_F(Files, ExistenceTests) {
    m_folder.Write("File.txt", "");
    fs::create_directories(m_folder.Host("Folder"));
    // A pipe is neither a regular file nor a folder. A check that opened it for reading would wait
    // for a writer and hang.
    ASSERT_EQ(::mkfifo(m_folder.Host("pipe").c_str(), 0600), 0);
    struct Case {
        std::string name;
        bool file, folder, system;
    };
    const Case cases[] = {
        {"file.TXT", true, false, false},
        {"FOLDER", false, true, false},
        {"pipe", true, false, true},  // not a folder, so a file; and a system entry
        {"missing", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filesystem::FileExists(P(c.name)), c.file);
        EXPECT_EQ(filesystem::FolderExists(P(c.name)), c.folder);
        EXPECT_EQ(filesystem::IsSystemFile(P(c.name)), c.system);
    }
}

// File lists leave out dot names and the pipe, while folder lists keep ".git". Results replace
// what the vector held, and a missing folder leaves it empty. The host's UTF-8 name comes back in
// Shift-JIS; its lead byte 0x95 would sort before "A" if bytes were compared as signed.
TEST_F(Files, ListsAreFilteredAndSortedByUnsignedBytes) {
    for (const char* name : {"b", "A", "a", "ab", ".hidden"})
        m_folder.Write(name, "");
    m_folder.Write("\xE8\xA1\xA8.txt", "");  // "表.txt": high bytes sort after ASCII
    for (const char* name : {"Sub", "sub2", ".git"})
        fs::create_directories(m_folder.Host(name));
    ASSERT_EQ(::mkfifo(m_folder.Host("pipe").c_str(), 0600), 0);

    std::vector<std::string> names = {"stale"};
    filesystem::GetFileList(m_folder.SystemFolder(), names);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "ab", "b", kHyoSjis + ".txt"}));
    filesystem::GetFolderList(m_folder.SystemFolder(), names);
    EXPECT_EQ(names, (std::vector<std::string>{".git", "Sub", "sub2"}));
    filesystem::GetFileList(P("missing"), names);
    EXPECT_TRUE(names.empty());
}

TEST_F(Files, FindFileMatchesWildcardsWithoutCase) {
    for (const char* name : {"a.TXT", "b.txt", "c.dat", "\xE8\xA1\xA8.txt", "noext"})
        m_folder.Write(name, "");
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    };
    // "*.*" also matches "noext", which has no dot, as on Windows. Names come back as spelled on
    // disk, so "C.DAT" yields "c.dat".
    const Case cases[] = {
        {"*.txt", {"a.TXT", "b.txt", kHyoSjis + ".txt"}},
        {"?.txt", {"a.TXT", "b.txt", kHyoSjis + ".txt"}},  // a double-byte character is one
        {"*.*", {"a.TXT", "b.txt", "c.dat", "noext", kHyoSjis + ".txt"}},
        {"C.DAT", {"c.dat"}},
        {"*e*", {"noext"}},
        {"*.none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        filesystem::CFindFile find;
        std::vector<std::string> found;
        std::string name;
        // FindFirst already delivers a name, so FindNext is called only after that name is used.
        // With no match the body never runs.
        for (bool more = find.FindFirst(P(c.pattern), name); more; more = find.FindNext(name)) {
            found.push_back(name);
            EXPECT_FALSE(find.IsDirectory());
        }
        EXPECT_EQ(found, c.names);
    }
}

TEST_F(Files, CreateFolderMakesEveryMissingParent) {
    const std::string nested = P("One\\" + kHyoSjis + "\\Three");
    EXPECT_TRUE(filesystem::CreateFolder(nested));
    EXPECT_TRUE(fs::is_directory(m_folder.Host("One/表/Three")));
    EXPECT_TRUE(filesystem::CreateFolder(nested));            // exists already
    // "one" has to resolve to the existing "One"; a second folder in lower case would fail the
    // next check.
    EXPECT_TRUE(filesystem::CreateFolder(P("one\\Four\\")));  // a trailing backslash
    EXPECT_TRUE(fs::is_directory(m_folder.Host("One/Four")));
    EXPECT_TRUE(filesystem::CreateFolder("\\"));

    m_folder.Write("file", "");
    // A file in the way is an error, both as the last part and as a parent.
    EXPECT_FALSE(filesystem::CreateFolder(P("file")));
    EXPECT_FALSE(filesystem::CreateFolder(P("file\\below")));
}

// --- names from scripts --------------------------------------------------

TEST(JoinInsideFolder, KeepsNamesInsideTheFolder) {
    struct Case {
        std::string folder, name;
        bool ok;
        std::string joined;
    };
    // A ".." part is refused wherever it stands and with either slash, even in "sub\..", which
    // would not leave the folder. Dots inside a longer name are fine. A drive letter or a leading
    // slash is refused too.
    const Case cases[] = {
        {"save", "a.sav", true, "save\\a.sav"},
        {"save\\", "sub\\a.sav", true, "save\\sub\\a.sav"},
        {"", "a.sav", true, "a.sav"},
        {"save", "...", true, "save\\..."},
        {"save", "a..b\\c", true, "save\\a..b\\c"},
        // "表.." is one name: its 0x5C byte belongs to "表".
        {"save", kHyoSjis + "..", true, "save\\" + kHyoSjis + ".."},
        {"save", "..", false, ""},
        {"save", "..\\x", false, ""},
        {"save", "sub\\..\\..\\x", false, ""},
        {"save", "sub/../x", false, ""},
        {"save", "sub\\..", false, ""},
        {"save", kHyoSjis + "\\..\\x", false, ""},
        {"save", "C:x", false, ""},
        {"save", "c:\\x", false, ""},
        {"save", "\\x", false, ""},
        {"save", "/x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "untouched";
        EXPECT_EQ(filesystem::JoinInsideFolder(c.folder, c.name, out), c.ok);
        // On refusal the output keeps its old value, so callers must go by the return value.
        EXPECT_EQ(out, c.ok ? c.joined : "untouched");
    }
}

TEST_F(Files, ScriptWritesStayInsideTheGameFolderOrTheSaveRoot) {
    m_folder.Write("game/Data/a.txt", "");
    m_folder.Write("saves/x.sav", "");
    m_folder.Write("gameplus/b.txt", "");
    fs::create_directory_symlink(m_folder.Host("gameplus"), m_folder.Host("game/out"));
    // One root has a trailing backslash and the other has none; both forms must work.
    const std::string game = P("game"), save = P("saves\\");
    struct Case {
        std::string path;
        bool inside;
    };
    // Paths are judged by where they end up. "game\Data\..\..\saves\y" leaves one root but lands
    // in the other, so it passes; the same climb to "x" lands beside both and fails.
    const Case cases[] = {
        {P("game\\Data\\a.txt"), true},
        {P("GAME\\data\\new\\b.txt"), true},  // found without case, not created yet
        {P("game"), true},
        {P("saves\\x.sav"), true},
        {P("game\\Data\\..\\..\\saves\\y"), true},
        {P("game\\..\\gameplus\\b.txt"), false},
        {P("gameplus\\b.txt"), false},         // a shared prefix is no parent
        {P("game\\out\\b.txt"), false},        // a link out of the folder
        {P("game\\Data\\..\\..\\x"), false},
        {"\\etc\\passwd", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(filesystem::IsInsideFolders(c.path, {game, save}), c.inside);
    }
    // An empty root contains nothing; taken as a prefix it would match every path.
    EXPECT_FALSE(filesystem::IsInsideFolders(P("game\\a"), {"", save}));
}
