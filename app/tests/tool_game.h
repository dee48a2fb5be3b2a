// Shared by the developer tools' end-to-end tests: a debug-mode game made by
// the test, run by the real program, headless, under the scripted player
// with idle frames on (the games draw nothing), and its captures compared
// with reviewed references.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "foundation/system/registry.h"
#include "testing/recorded_output.h"
#include "testing/test_game.h"

namespace tooltest {

namespace fs = std::filesystem;

inline const char* const kEndOfMain = "main関数の処理が終わりました";

// The game folder: settings, the assembled script (its .keyc must be 42)
// and the debug information that puts the program in debug mode.
struct ToolGame {
    testsupport::CTestGame game;
    fs::path frames;

    bool Make(const std::string& script, const std::vector<std::uint8_t>& debugInfo) {
        if (!game.Ok())
            return false;
        game.WriteSettings();
        if (!game.WriteScript(script))
            return false;
        std::ofstream(game.GameHost("game.DebugA"), std::ios::binary)
            .write(reinterpret_cast<const char*>(debugInfo.data()),
                   static_cast<std::streamsize>(debugInfo.size()));
        frames = fs::path(game.Root().Host("frames"));
        fs::create_directories(frames);
        return true;
    }

    testsupport::ProgramResult Run(const std::string& player, const std::string& captures,
                                   std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> environment = game.Environment();
        // Assigned as strings: GCC 12 warns falsely (-Wrestrict) on a literal
        // assigned into a fresh map entry here.
        environment["VELTORUN_HEADLESS"] = std::string("1");
        environment["VELTORUN_FRAME_IDLE"] = std::string("1");
        environment["VELTORUN_FRAME_EVENTS"] = player;
        environment["VELTORUN_FRAME_CAPTURE"] = captures;
        environment["VELTORUN_FRAME_CAPTURE_DIR"] = frames.string();
        for (const auto& [name, value] : extra)
            environment[name] = value;
        return testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {game.GameHost()},
                                           game.GameHost(), environment, 60);
    }
};

// The capture `file` of the run matches app/tests/reference/<folder>/<name>.png
// pixel for pixel; a mismatch (or a missing reference) is kept in the build
// folder as <name>-ACTUAL.png for review.
inline void ExpectMatchesReference(const fs::path& capture, const std::string& folder,
                                   const std::string& name) {
    SCOPED_TRACE(name);
    testsupport::RgbaPicture actual;
    ASSERT_TRUE(testsupport::ReadRgbaPng(capture.string(), actual)) << "no capture " << capture;
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    const fs::path reference =
        fs::path(source ? source : ".") / "app/tests/reference" / folder / (name + ".png");
    testsupport::RgbaPicture expected;
    const bool read = testsupport::ReadRgbaPng(reference.string(), expected);
    const bool same = read && expected.width == actual.width && expected.height == actual.height &&
                      testsupport::DifferingPixels(expected, actual, 0) == 0;
    const fs::path kept =
        (fs::path(testsupport::BuiltProgram("..")) / "e2e-frames" / folder).lexically_normal() /
        (name + "-ACTUAL.png");
    if (!same) {
        fs::create_directories(kept.parent_path());
        fs::copy_file(capture, kept, fs::copy_options::overwrite_existing);
    }
    EXPECT_TRUE(read) << "no reference " << reference;
    EXPECT_TRUE(same) << "see " << kept;
}

// Captures named by the player's capture entries, NAME-1 to NAME-`count`
// at frames `first` on:
// the frames after a wait that an event needs to show its result. Pictures
// arrive by the window's own swaps (its refresh timer adds some), so one of
// the few swaps after the wait shows the reviewed picture.
inline std::string CaptureEntries(int window, const std::string& name, int count, int first = 1) {
    std::string list;
    for (int n = 1; n <= count; ++n)
        list += "; " + std::to_string(window) + ":" + std::to_string(first + n - 1) + " capture " + name +
                "-" + std::to_string(n);
    return list;
}

inline void ExpectSomeNamedCaptureMatches(const fs::path& frames, const std::string& captured, int count,
                                          const std::string& folder, const std::string& name) {
    SCOPED_TRACE(name);
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    const fs::path reference =
        fs::path(source ? source : ".") / "app/tests/reference" / folder / (name + ".png");
    testsupport::RgbaPicture expected;
    const bool read = testsupport::ReadRgbaPng(reference.string(), expected);
    std::vector<fs::path> captures;
    for (int n = 1; n <= count; ++n) {
        const fs::path capture = frames / (captured + "-" + std::to_string(n) + ".png");
        testsupport::RgbaPicture actual;
        if (!testsupport::ReadRgbaPng(capture.string(), actual))
            continue;
        if (read && expected.width == actual.width && expected.height == actual.height &&
            testsupport::DifferingPixels(expected, actual, 0) == 0)
            return;
        captures.push_back(capture);
    }
    const fs::path kept =
        (fs::path(testsupport::BuiltProgram("..")) / "e2e-frames" / folder).lexically_normal();
    fs::create_directories(kept);
    for (std::size_t i = 0; i < captures.size(); ++i)
        fs::copy_file(captures[i], kept / (name + "-ACTUAL-" + std::to_string(i + 1) + ".png"),
                      fs::copy_options::overwrite_existing);
    ADD_FAILURE() << (read ? "" : "no reference; ") << "none of " << captures.size() << " captures matches "
                  << reference << "; see " << kept;
}

// The items a "menu" entry printed under the pop-up `popup` (the text after
// "popup > "), in order; a menu printed twice gives its items twice.
inline std::vector<std::string> MenuItems(const std::string& err, const std::string& popup) {
    std::vector<std::string> items;
    const std::string prefix = "[frame] menu " + popup + " > ";
    std::size_t at = 0;
    while ((at = err.find(prefix, at)) != std::string::npos) {
        const std::size_t end = err.find('\n', at);
        items.push_back(err.substr(at + prefix.size(), end - at - prefix.size()));
        at = end;
    }
    return items;
}

// The game window's debug menu and the captions of the debug tools.
inline const char* const kDebugMenu = "ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)";
inline const char* const kDebuggerItem = "ﾃﾞﾊﾞｯｶﾞ(&D)";
inline const char* const kVariablesItem = "変数(&V)";
inline const char* const kLogViewerItem = "ﾛｸﾞﾋﾞｭｰﾜ(&L)";

// A DWORD a tool stored under `key` in the settings kept below the run's
// config home; 0xDEAD when there is no such value.
inline std::uint32_t StoredValue(const std::string& configHome, const char* key, const char* name) {
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    win32only::CRegistry registry;
    std::uint32_t value = 0xDEADu;
    if (registry.Open(key, win32only::CRegistry::kCurrentUser))
        registry.ReadDWORD(name, value);
    unsetenv("XDG_CONFIG_HOME");
    return value;
}

// One DWORD a tool is expected to have stored.
struct Stored {
    const char* name;
    std::uint32_t value;
};

// Expects each of `values` under `key`, naming the value that differs.
inline void ExpectStored(const std::string& configHome, const char* key,
                         std::initializer_list<Stored> values) {
    for (const Stored& s : values)
        EXPECT_EQ(StoredValue(configHome, key, s.name), s.value) << s.name;
}

}  // namespace tooltest
