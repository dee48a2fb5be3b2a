/*
 * Checks when and how the desktop module gets loaded into a process. The parameterised death test
 * runs a short session of boxes, a dialog and the clipboard in a child process, which reports
 * through its exit code and standard error what failed and which libraries were mapped. The
 * remaining tests call the path lookup and the loader directly in the test process, with good and
 * bad input. Environment variables steer both, so each test sets or clears those it relies on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "platform/dialog/message_box.h"
#include "platform/dialog/modal_dialog.h"
#include "platform/host/desktop_interface.h"
#include "platform/system/clipboard.h"
#include "platform/system/desktop_loader.h"

namespace {

using platform::kDesktopInterfaceVersion;
using platform::system::DesktopModulePath;
using platform::system::kDesktopModuleFile;
using platform::system::LoadDesktopModule;
namespace dialog = platform::dialog;

// Looks for `name` as a substring of this process's memory map, which on Linux lists the path of
// each mapped file. If the map cannot be read the text is empty and the answer is false.
bool Mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find(name) != std::string::npos;
}

// Null removes the variable, while "" sets it to an empty value; the cases use both.
void SetOrUnset(const char* name, const char* value) {
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

// Ends the dialog with the control id held in the low 16 bits, so RunModal returns the id of the
// button pressed.
std::intptr_t EndWithCommand(platform::WindowHandle dialog, dialog::DialogMessage message,
                             std::uintptr_t first, std::intptr_t) {
    if (message == dialog::DialogMessage::kCommand)
        dialog::EndDialog(dialog, static_cast<std::intptr_t>(first & 0xFFFF));
    return 0;
}

// What a process does that shows things: two boxes, a dialog and a copy.
// Exits with bits of what went wrong and of what got loaded.
[[noreturn]] void ShowThingsAndExit() {
    dialog::MessageBoxRequest box;
    box.text = "desk";
    box.okCancel = true;
    int wrong = 0;
    // Asks twice so that a failed load, which prints a line, can be seen to print it once and not
    // for each box.
    for (int i = 0; i < 2; ++i) {
        if (dialog::ShowMessageBox(box) != dialog::kBoxOk)
            wrong |= 1;
    }
    dialog::DialogTemplate t;
    t.width = 100;
    t.height = 40;
    dialog::ControlTemplate ok{7, dialog::ControlKind::kPushButton, "OK", 0, 0, 20, 10};
    ok.defaultButton = true;
    t.controls = {{3, dialog::ControlKind::kLabel, "dlg", 0, 0, 50, 10}, ok};
    // Nobody is there to click, so the default button, id 7, is what must answer.
    if (dialog::RunModal(t, platform::kNoWindow, &EndWithCommand, 0) != 7)
        wrong |= 1;
    if (!platform::system::SetClipboardText("copy") || platform::system::GetClipboardText() != "copy")
        wrong |= 2;
    // Read last, so it covers whatever the boxes, the dialog and the clipboard caused to load.
    const int loaded = (Mapped(kDesktopModuleFile) ? 4 : 0) | (Mapped("libSDL2") ? 8 : 0);
    // _exit does not flush stdio buffers, so pending output has to be written out first.
    std::fflush(nullptr);
    _exit(wrong | loaded);
}

// One child process: its environment, where null means unset, and the outcome expected from it.
struct ProcessCase {
    const char* name;
    const char* headless;       // VELTORUN_HEADLESS
    const char* modulePath;     // VELTORUN_DESKTOP_MODULE
    int exitCode;               // 4: the module is mapped, 8: SDL is
    const char* stderrPattern;  // the whole standard error
};

// GoogleTest finds this overload and prints the case by name instead of dumping its bytes.
void PrintTo(const ProcessCase& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest runs suites whose names end in DeathTest before the others, so these run ahead of the
// tests that load the module in this process.
class DesktopLoaderDeathTest : public ::testing::TestWithParam<ProcessCase> {};

// Each case runs in a process of its own, so that its first need of the
// desktop is the first of the process.
TEST_P(DesktopLoaderDeathTest, LoadsOnFirstNeedOnlyWhenNotHeadless) {
    // The threadsafe style starts the test binary afresh for the child instead of just forking, so
    // nothing already loaded in the parent is inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ProcessCase& c = GetParam();
    // The variables are set inside the statement, which runs in the child, so the parent's
    // environment stays as it was.
    EXPECT_EXIT(
        {
            SetOrUnset("VELTORUN_HEADLESS", c.headless);
            SetOrUnset("VELTORUN_DESKTOP_MODULE", c.modulePath);
            // A display driver that shows nothing: the module loads, the
            // screen is not one a person can see.
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ShowThingsAndExit();
        },
        ::testing::ExitedWithCode(c.exitCode), ::testing::MatchesRegex(c.stderrPattern));
}

// A regular expression, hence the escaped brackets. The two boxes and the dialog's label give one
// line each.
const char* const kBoxesOnStderr = "\\[box\\] desk\n\\[box\\] desk\n\\[box\\] dlg\n";

// An exit code of 0 means every answer was right and neither library was mapped; 4 | 8 = 12 means
// the same answers with both mapped. The last case sets the headless variable to "", which must
// count as not headless.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopLoaderDeathTest,
    ::testing::Values(
        ProcessCase{"HeadlessLoadsNothing", "1", nullptr, 0, kBoxesOnStderr},
        ProcessCase{"HeadlessIgnoresTheModuleOverride", "1", "/nonexistent/x.so", 0, kBoxesOnStderr},
        ProcessCase{"MissingModuleSaysWhyOnceAndAnswersWithoutAWindow", nullptr,
                    "/nonexistent/libveltorun-desktop.so", 0,
                    "\\[debug\\] desktop module not loaded \\(/nonexistent/libveltorun-desktop.so: [^\n]*\\)"
                    "[^\n]*\n\\[box\\] desk\n\\[box\\] desk\n\\[box\\] dlg\n"},
        ProcessCase{"ModuleBesideTheExecutableLoadsWithSdl", "", nullptr, 4 | 8, kBoxesOnStderr}),
    [](const ::testing::TestParamInfo<ProcessCase>& info) { return std::string(info.param.name); });

// A relative override is joined to the current directory and an absolute one is returned as it
// stands. The override must be unset again before the default location can be checked.
TEST(DesktopLoader, ModulePathIsTheOverrideMadeAbsoluteElseBesideTheExecutable) {
    const std::string cwd = std::filesystem::current_path().string();
    setenv("VELTORUN_DESKTOP_MODULE", "tools/libx.so", 1);
    EXPECT_EQ(DesktopModulePath(), cwd + "/tools/libx.so");
    setenv("VELTORUN_DESKTOP_MODULE", "/opt/v/libx.so", 1);
    EXPECT_EQ(DesktopModulePath(), "/opt/v/libx.so");
    unsetenv("VELTORUN_DESKTOP_MODULE");
    // Built beside the running executable before the tests run.
    const std::filesystem::path beside = DesktopModulePath();
    EXPECT_EQ(beside.filename(), kDesktopModuleFile);
    EXPECT_TRUE(std::filesystem::exists(beside)) << beside;
    // Compares file identity, not spelling, so symbolic links in either path do not matter.
    EXPECT_TRUE(std::filesystem::equivalent(beside.parent_path() / "platform_tests", "/proc/self/exe"));
}

TEST(DesktopLoader, RefusesWhatIsNotTheModuleOfThisVersion) {
    unsetenv("VELTORUN_DESKTOP_MODULE");
    const std::string module = DesktopModulePath();
    const std::string notAModule = ::testing::TempDir() + "desktop_loader_not_a_module.so";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(notAModule) << "text";
    struct Case {
        const char* name;
        std::string path;
        int version;
        const char* why;  // part of the reason; null when it loads
    };
    // The wrong version is tried on the real module, so the version alone causes that refusal. It
    // also comes before the successful load.
    const Case cases[] = {
        {"bare name: the library search path is never used", kDesktopModuleFile, kDesktopInterfaceVersion,
         "absolute"},
        {"missing file", "/nonexistent/libveltorun-desktop.so", kDesktopInterfaceVersion, "/nonexistent/"},
        {"not a shared object", notAModule, kDesktopInterfaceVersion, "desktop_loader_not_a_module.so"},
        {"another interface version", module, kDesktopInterfaceVersion + 1, "version"},
        {"the module", module, kDesktopInterfaceVersion, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        platform::IDesktop* desktop = LoadDesktopModule(c.path, c.version, why);
        if (c.why) {
            // A refusal must return null and also give a reason that names its cause.
            EXPECT_EQ(desktop, nullptr);
            EXPECT_THAT(why, ::testing::HasSubstr(c.why));
        } else {
            ASSERT_NE(desktop, nullptr) << why;
            // One desktop for the process, however often it is asked for.
            EXPECT_EQ(LoadDesktopModule(c.path, c.version, why), desktop);
        }
    }
    std::remove(notAModule.c_str());
}

}  // namespace
