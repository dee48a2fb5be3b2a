#pragma once

#include <map>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

// A game folder made by a test, with host folders of its own for everything
// the program keeps outside the game (HOME, the XDG folders, the lock
// folder), so that tests run side by side. Texts are UTF-8.
namespace testsupport {

class CTestGame {
public:
    // Makes "<temp>/game" and the host folders; the settings name this game
    // (GameName, CodeName "game.vxb", SaveFolder "SaveData") and a BootName
    // unique to this object.
    CTestGame();
    bool Ok() const { return m_root.Ok(); }

    // Writes "VeltoStart.ini": the default entries, then `extra` lines.
    void WriteSettings(const std::string& extra = "");
    // Writes raw bytes as "VeltoStart.ini".
    void WriteRawSettings(const std::string& bytes);
    // Assembles a test-script source into the compiled script; false (with a
    // test failure) when it does not assemble.
    bool WriteScript(const std::string& source, const std::string& name = "game.vxb");
    // Compiles an EX source into "game.ex" (the main EX file).
    bool WriteMainEX(const std::string& source);
    // Copies a fixture library of build/plugins/ into the game folder under `as`.
    bool InstallPlugin(const std::string& fixture, const std::string& as);

    // Host paths.
    std::string GameHost(const std::string& name = "") const;
    std::string SaveDataHost(const std::string& name = "") const;
    const TempFolder& Root() const { return m_root; }
    // The game folder's system path, without a trailing backslash.
    std::string GameSystem() const;

    const std::string& GameName() const { return m_gameName; }
    const std::string& BootName() const { return m_bootName; }
    // HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR of this game.
    std::map<std::string, std::string> Environment() const;

private:
    TempFolder m_root;
    std::string m_gameName;
    std::string m_bootName;
};

// Sets environment variables for the life of the object, then restores them.
class CScopedEnvironment {
public:
    explicit CScopedEnvironment(const std::map<std::string, std::string>& values);
    ~CScopedEnvironment();
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};

// What a program run printed and how it ended.
struct ProgramResult {
    int exitCode = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
    // The "[box] " lines of standard error, without the prefix.
    std::vector<std::string> Boxes() const;
};

// Runs a program with the arguments in `folder`, with `environment` added to
// this process's environment; killed (timedOut) after `timeoutSeconds`
// (times the build's test time scale, see cmake/veltorun.cmake).
ProgramResult RunHostProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& folder, const std::map<std::string, std::string>& environment,
                             int timeoutSeconds = 30);

// A program of build/bin: the build folder is VELTORUN_BUILD_DIR, else the
// one above the running test program's own folder.
std::string BuiltProgram(const std::string& name);
// A file of build/plugins.
std::string BuiltPlugin(const std::string& name);

}  // namespace testsupport
