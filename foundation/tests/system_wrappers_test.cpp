/*
 * Exercises the wrappers for the registry, the clipboard, the timer and the patch library against
 * real files and the state of the process. The registry and patch fixtures use environment
 * variables to point the tested code at temporary paths, and undo this afterwards. A registry key
 * is a file below the config folder, so tests can plant raw values or damage a file behind the
 * wrapper's back. The patch tests choose a folder with or without a library and read back what the
 * library recorded about its call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/system/clipboard.h"
#include "foundation/files/file_path.h"
#include "foundation/threads/high_resolution_timer.h"
#include "foundation/system/registry.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/system/velto_run_patch.h"
#include "platform/file/host_path.h"
#include "platform/system/shared_library.h"

namespace {

namespace fs = std::filesystem;
using win32only::CRegistry;

// A config folder of the test's own.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart. The folder is removed
        // first because an earlier process with the same id may have left one.
        m_folder = fs::temp_directory_path() / ("veltorun-registry-" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied, because the pointer from getenv may become invalid once setenv changes the
        // variable. m_hadOld keeps an unset variable apart from an empty one, so that TearDown can
        // restore either.
        m_old = old ? old : "";
        m_hadOld = old != nullptr;
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadOld) {
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        fs::remove_all(m_folder);
    }
    // Puts a raw value into the key, as another tool might have.
    void Put(const std::string& subKey, const std::string& name, std::uint32_t type,
             const std::string& data) {
        // Reads the key first because the write stores the complete set of values, and the others
        // would be lost. The result is not checked: the first Put of a test meets a key that does
        // not exist yet.
        platform::system::RegistryValues values;
        platform::system::ReadRegistryKey(CRegistry::kCurrentUser, subKey, values);
        values[name] = {type, data};
        ASSERT_TRUE(platform::system::WriteRegistryKey(CRegistry::kCurrentUser, subKey, values));
    }

    fs::path m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(Registry, CreateWriteAndReadBack) {
    CRegistry writer;
    ASSERT_TRUE(writer.Create("Software\\VeltoRun\\Tools", CRegistry::kCurrentUser));
    ASSERT_TRUE(writer.WriteDWORD("Width", 640));
    ASSERT_TRUE(writer.WriteDWORD("Height", 480));
    // The parts of the key become folders below the root's name, and the last part becomes the
    // file.
    EXPECT_TRUE(fs::exists(m_folder / "veltorun" / "HKCU" / "Software" / "VeltoRun" / "Tools.reg"));

    // A second object while the writer is still open: the values must have reached the store
    // without a Close.
    CRegistry reader;
    ASSERT_TRUE(reader.Open("Software\\VeltoRun\\Tools", CRegistry::kCurrentUser));
    std::uint32_t value = 0;
    ASSERT_TRUE(reader.ReadDWORD("Width", value));
    EXPECT_EQ(value, 640u);
    ASSERT_TRUE(reader.ReadDWORD("Height", value));
    EXPECT_EQ(value, 480u);
    EXPECT_FALSE(reader.ReadDWORD("Missing", value));
    EXPECT_FALSE(reader.WriteDWORD("Width", 1));  // opened for reading
    // The other root is another store.
    EXPECT_FALSE(reader.Open("Software\\VeltoRun\\Tools", CRegistry::kLocalMachine));
    // The failed Open also dropped the key opened before, so a name that could be read a moment
    // ago now fails.
    EXPECT_FALSE(reader.ReadDWORD("Width", value));
}

// The stored size decides, not the type: four binary bytes are read as a little-endian number,
// while five bytes marked as a DWORD are refused.
TEST_F(Registry, DwordReadsAnyTypeOfFourBytesButNotLonger) {
    Put("Key", "four", platform::system::kRegistryBinary, std::string("\x01\x02\x03\x04", 4));
    Put("Key", "five", platform::system::kRegistryDword, std::string("\x01\x02\x03\x04\x05", 5));
    // The stored data includes the terminating null, which must not appear in the text read back.
    Put("Key", "text", platform::system::kRegistryString, std::string("abc\0", 4));
    Put("Key", "long", platform::system::kRegistryString, std::string(2049, 'x'));
    CRegistry key;
    ASSERT_TRUE(key.Open("Key", CRegistry::kCurrentUser));
    std::uint32_t value = 0;
    ASSERT_TRUE(key.ReadDWORD("four", value));
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_FALSE(key.ReadDWORD("five", value));
    std::string text;
    ASSERT_TRUE(key.ReadString("text", text));
    EXPECT_EQ(text, "abc");
    // A text that is too long makes the read fail instead of coming back cut.
    EXPECT_FALSE(key.ReadString("long", text));
    key.Close();
    EXPECT_FALSE(key.ReadString("text", text));
}

TEST_F(Registry, RefusesPathsOutsideTheStoreAndSurvivesDamage) {
    CRegistry key;
    // Covers parent parts, a forward slash, an empty path, an empty part between two backslashes,
    // and a colon.
    for (const char* bad : {"..\\escape", "a\\..\\b", "a/b", "", "a\\\\b", "C:x"})
        EXPECT_FALSE(key.Create(bad, CRegistry::kCurrentUser)) << bad;
    EXPECT_FALSE(key.Create("Key", 0x80000003u));  // a root we do not keep
    EXPECT_FALSE(fs::exists(m_folder / "escape.reg"));

    // A Shift-JIS name whose second byte is a backslash stays one part.
    const std::string table = common::SJ("表");
    ASSERT_TRUE(key.Create(table.c_str(), CRegistry::kCurrentUser));
    ASSERT_TRUE(key.WriteDWORD("v", 5));

    // A damaged file reads as a missing key, and a write replaces it whole.
    std::ofstream(m_folder / "veltorun" / "HKCU" / "Broken.reg") << "VRREG001\x05\x00";
    // The stream above is a temporary, so the file is closed before this Open. The literal is
    // written up to its first null byte, so the file ends after 0x05.
    EXPECT_FALSE(key.Open("Broken", CRegistry::kCurrentUser));
    ASSERT_TRUE(key.Create("Broken", CRegistry::kCurrentUser));
    ASSERT_TRUE(key.WriteDWORD("v", 9));
    std::uint32_t value = 0;
    // Opens the key anew so that the value comes from the replaced file.
    ASSERT_TRUE(key.Open("Broken", CRegistry::kCurrentUser));
    ASSERT_TRUE(key.ReadDWORD("v", value));
    EXPECT_EQ(value, 9u);
}

TEST(Clipboard, TextRoundTripsAndEmptyTextIsText) {
    // Set before the first use of the clipboard, and left set for the rest of the process.
    setenv("VELTORUN_HEADLESS", "1", 1);
    win32only::CClipboard clipboard;
    const std::string text = common::SJ("コピー");
    ASSERT_TRUE(clipboard.SetText(text));
    EXPECT_EQ(clipboard.GetText(), text);
    ASSERT_TRUE(clipboard.SetText(""));
    // GetText has no success flag, so the checked SetText is what tells an empty text from a
    // failure. The earlier text must be gone.
    EXPECT_EQ(clipboard.GetText(), "");
}

TEST(HighResolutionTimer, NanosecondsThatOnlyGoForward) {
    // 10^9 counts a second make one count a nanosecond, so the sleep of 2000 microseconds below
    // must show as at least 2000000 counts. There is no upper bound, as a sleep may last longer.
    EXPECT_EQ(win32only::CHighResolutionTimer::GetFrequency(), 1000000000);
    win32only::CHighResolutionTimer first;
    win32only::CHighResolutionTimer second;
    first.Query();
    usleep(2000);
    second.Query();
    EXPECT_GE(second.CountsSince(first), 2000000);
}

// Selects a patch library through the base folder, which is shared by the whole process and
// therefore saved and restored around each test. The library reports its call in the file named by
// VELTORUN_PATCH_RECORD.
class Patch : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = filesystem::GetBaseFolderPath();
        m_record = fs::temp_directory_path() / ("veltorun-patch-" + std::to_string(getpid()));
        // A record left over from before would look like a call of the library.
        fs::remove(m_record);
        setenv("VELTORUN_PATCH_RECORD", m_record.c_str(), 1);
    }
    void TearDown() override {
        filesystem::SetBaseFolderPath(m_base);
        unsetenv("VELTORUN_PATCH_RECORD");
        fs::remove(m_record);
    }
    void UseFolder(const std::string& kind) {
        std::string sjis;
        // The base folder is kept in Shift-JIS with backslashes, so the host path is converted
        // first. The added backslash is needed because the file name follows directly.
        ASSERT_TRUE(platform::file::HostPathToSjis(std::string(VELTORUN_TEST_PATCHES) + "/" + kind, sjis));
        filesystem::SetBaseFolderPath(sjis + "\\");
    }
    // A missing file gives an empty string, which the tests take to mean that the library was not
    // called.
    std::string Recorded() const {
        std::ifstream in(m_record);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_base;
    fs::path m_record;
};

TEST_F(Patch, RunPassesTheFourArgumentsAndReturnsTheResult) {
    UseFolder("recording");
    win32only::CVeltoRunPatch patch;
    EXPECT_TRUE(patch.Exists());
    // 17 is the length of the compared name with its leading backslash.
    EXPECT_EQ(patch.GetPath().substr(patch.GetPath().size() - 17), "\\VeltoRunPatch.so");
    EXPECT_EQ(patch.Run(0x1234, 0, "-D game", 1), 42);
    // The record shows the arguments in decimal: 0x1234 is 4660.
    EXPECT_EQ(Recorded(), "4660 0 [-D game] 1");
}

TEST_F(Patch, WithoutTheExportReturnsZeroAndUnloads) {
    UseFolder("no_export");
    win32only::CVeltoRunPatch patch;
    EXPECT_TRUE(patch.Exists());
    EXPECT_EQ(patch.Run(1, 0, "", 1), 0);
    EXPECT_EQ(Recorded(), "");
    EXPECT_EQ(platform::system::FindLoadedModule("VeltoRunPatch"), nullptr);
#if !defined(VELTORUN_KEEP_MODULES_LOADED)
    // The sanitizer build keeps every module mapped until the process ends.
    std::ifstream maps("/proc/self/maps");
    // The extra parentheses keep this line from being parsed as the declaration of a function.
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    // Looks at the memory map of the process itself, so it does not rely on the module list of the
    // platform layer.
    EXPECT_EQ(mapped.find("no_export/VeltoRunPatch.so"), std::string::npos);
#endif
}

TEST_F(Patch, MissingLibraryReturnsZero) {
    UseFolder("nowhere");
    win32only::CVeltoRunPatch patch;
    // Run also returns 0 when the export is absent, so Exists is what tells the two cases apart.
    EXPECT_FALSE(patch.Exists());
    EXPECT_EQ(patch.Run(1, 0, "", 1), 0);
}

}  // namespace
