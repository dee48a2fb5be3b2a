/*
 * Checks how the documents folder, the application data folder and the program's own path are
 * worked out from HOME, the XDG variables, user-dirs.dirs and /proc. The fixture points HOME at a
 * temporary folder and unsets the XDG variables, so each test starts from the defaults and sets
 * only what it needs. Expected paths are written as host paths and converted with Sjis, because
 * the functions return them in the system's form. The environment belongs to the whole process, so
 * these tests must not run on parallel threads.
 */
#include "platform/system/known_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/file/host_path.h"
#include "testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A temporary home; the XDG variables the folders read are saved and
// restored around each test.
class KnownFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the assertion below, since TearDown runs even when SetUp fails and restores
        // from this map. The values are copied because setenv may invalidate getenv's pointer, and
        // nullopt keeps "unset" apart from "empty".
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        ASSERT_TRUE(m_folder.Ok());
        m_home = m_folder.Host();
        ::setenv("HOME", m_home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    std::string Sjis(const std::string& host) const {
        std::string sjis;
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(platform::file::HostPathToSjis(host, sjis));
        return sjis;
    }

    void WriteUserDirs(const std::string& configFolder, const std::string& text) const {
        fs::create_directories(configFolder);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read; earlier text is replaced.
        std::ofstream(configFolder + "/user-dirs.dirs") << text;
    }

    std::map<std::string, std::optional<std::string>> m_saved;
    testsupport::TempFolder m_folder{"veltorun-home"};
    std::string m_home;
};

}  // namespace

TEST_F(KnownFolders, DocumentsDefaultToHomeDocumentsAndAreCreated) {
    std::string path;
    ASSERT_TRUE(platform::system::GetDocumentsFolder(path));
    EXPECT_EQ(path, Sjis(m_home + "/Documents"));
    EXPECT_TRUE(fs::is_directory(m_home + "/Documents"));
}

TEST_F(KnownFolders, DocumentsFollowUserDirs) {
    struct Case {
        std::string line;
        std::string expected;  // below the home folder
    };
    // In turn: $HOME expanded, other lines skipped and a trailing slash dropped, an absolute path
    // taken as it is, a relative one ignored in favour of the default, and $HOME alone giving the
    // home folder itself.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", "/Dokumente"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/文書/Mine/\"", "/文書/Mine"},
        {"XDG_DOCUMENTS_DIR=\"" + m_home + "/abs\"", "/abs"},
        {"XDG_DOCUMENTS_DIR=\"relative/ignored\"", "/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteUserDirs(m_home + "/.config", c.line + "\n");
        std::string path;
        ASSERT_TRUE(platform::system::GetDocumentsFolder(path));
        EXPECT_EQ(path, Sjis(m_home + c.expected));
        EXPECT_TRUE(fs::is_directory(m_home + c.expected));
    }

    // $XDG_CONFIG_HOME moves the file.
    ::setenv("XDG_CONFIG_HOME", (m_home + "/cfg").c_str(), 1);
    // The .config file from the last case still exists and names the home folder, so this result
    // can only come from the moved file.
    WriteUserDirs(m_home + "/cfg", "XDG_DOCUMENTS_DIR=\"$HOME/FromCfg\"\n");
    std::string path;
    ASSERT_TRUE(platform::system::GetDocumentsFolder(path));
    EXPECT_EQ(path, Sjis(m_home + "/FromCfg"));
}

TEST_F(KnownFolders, AppDataFollowsXdgDataHome) {
    std::string path;
    ASSERT_TRUE(platform::system::GetAppDataFolder(path));
    EXPECT_EQ(path, Sjis(m_home + "/.local/share"));
    EXPECT_TRUE(fs::is_directory(m_home + "/.local/share"));

    ::setenv("XDG_DATA_HOME", (m_home + "/data/").c_str(), 1);
    ASSERT_TRUE(platform::system::GetAppDataFolder(path));
    EXPECT_EQ(path, Sjis(m_home + "/data"));

    ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    ASSERT_TRUE(platform::system::GetAppDataFolder(path));
    EXPECT_EQ(path, Sjis(m_home + "/.local/share"));
}

TEST_F(KnownFolders, UncreatableFolderIsReportedNotGiven) {
    ::setenv("HOME", "/proc/no-such-home", 1);
    std::string path;
    // /proc takes no new folders, not even from root, so creation fails whoever runs the test.
    EXPECT_FALSE(platform::system::GetDocumentsFolder(path));
    EXPECT_FALSE(platform::system::GetAppDataFolder(path));
}

TEST_F(KnownFolders, ExecutablePathNamesThisProgram) {
    std::string path;
    ASSERT_TRUE(platform::system::GetExecutablePath(path));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '\\');
    // Converted back to a host path and compared with the link's target, since /proc/self/exe is a
    // symbolic link.
    EXPECT_EQ(platform::file::ResolvePath(path), fs::canonical("/proc/self/exe").string());
}
