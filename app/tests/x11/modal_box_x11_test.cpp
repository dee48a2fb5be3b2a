// A message box of the game on a real X display (a virtual Xvfb display)
// is modal to the game's window only. The program, in debug mode, opens the
// variable viewer and the log viewer from the debug menu, and once both are
// open the game shows a box. While the box is up a click on the viewer's
// global tab takes effect, and the viewer's picture is whole (menu bar, tool
// bar, status line, no black band). The log viewer lies under the box: once
// the box is closed it shows its own picture again, with the pointer never
// over it. Run by ctest under Xvfb only; skipped elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/tool_game.h"
#include "app/tests/x11/x11_shell.h"
#include "foundation/system/registry.h"
#include "testing/debug_groups_writer.h"
#include "testing/debug_info_writer.h"
#include "testing/recorded_output.h"
#include "testing/test_game.h"
#include "testing/time_scale.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using x11test::Output;

constexpr const char* kViewerTitle = "変数デバッガ";
constexpr const char* kLogViewerTitle = "ログビューワ";
// The global tab in the viewer's client area, below its 22-row menu bar.
constexpr int kMenuBar = 22;
constexpr int kGlobalTabX = 60, kGlobalTabY = 62;
// A place on the screen (2800 x 1200) where no window of the program lies.
constexpr int kAwayX = 2790, kAwayY = 1190;

// Two globals, one line of debug output, frames until the file `GO` exists
// (both tools are open then), the box, and after it frames until the file
// `END` exists (GO and END stand for the files' paths).
const char* kGame = R"(.keyc 42
.hll ChipmunkSpriteEngine int UpdateView
.global int HPmax
.global string gs
.gset HPmax 100
.gset gs "hi"
.function void 0
    RETURN
.function void main
    S_PUSH "a line before the box\n"
    CALLSYS 6
opening:
    CALLSYS 20
    CALLHLL hll:ChipmunkSpriteEngine.UpdateView
    POP
    S_PUSH "GO"
    CALLSYS 10
    IFZ opening
    S_PUSH "box over the tools"
    CALLSYS 7
waiting:
    CALLSYS 20
    CALLHLL hll:ChipmunkSpriteEngine.UpdateView
    POP
    S_PUSH "END"
    CALLSYS 10
    IFZ waiting
    PUSH 0
    CALLSYS 0
ending:
    CALLSYS 20
    JUMP ending
.main main
)";

using x11test::ProgramWindows;
using x11test::Shell;
using x11test::WindowsNamed;

// The window's place and size on the screen.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};
Geometry GeometryOf(const std::string& window) {
    Geometry g;
    std::istringstream lines(Output("xdotool getwindowgeometry --shell " + window));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X")
            g.x = value;
        else if (name == "Y")
            g.y = value;
        else if (name == "WIDTH")
            g.width = value;
        else if (name == "HEIGHT")
            g.height = value;
    }
    return g;
}

// The window's picture as the X server shows it now, alpha made opaque
// (ImageMagick leaves it as it finds it).
bool Shot(const std::string& window, const fs::path& file, testsupport::RgbaPicture& picture) {
    if (!Shell("import -silent -window " + window + " png:" + file.string()))
        return false;
    if (!testsupport::ReadRgbaPng(file.string(), picture))
        return false;
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        picture.rgba[i] = 0xFF;
    return true;
}

// app/tests/reference/modal_box_x11/NAME.png.
testsupport::RgbaPicture Reference(const std::string& name) {
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    testsupport::RgbaPicture picture;
    testsupport::ReadRgbaPng(
        (fs::path(source ? source : ".") / "app/tests/reference/modal_box_x11" / (name + ".png")).string(),
        picture);
    return picture;
}

bool Same(const testsupport::RgbaPicture& a, const testsupport::RgbaPicture& b) {
    return a.width > 0 && a.width == b.width && a.height == b.height &&
           testsupport::DifferingPixels(a, b, 0) == 0;
}

// The rows of the picture, counted from its top edge (or its bottom edge),
// that are black from side to side: a window drawn shifted leaves such a band.
int BlackRowsAtEdge(const testsupport::RgbaPicture& p, bool fromBottom) {
    int rows = 0;
    for (int n = 0; n < p.height; ++n) {
        const int y = fromBottom ? p.height - 1 - n : n;
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
            if (px[0] || px[1] || px[2])
                return rows;
        }
        ++rows;
    }
    return rows;
}

// Takes pictures of the window until one matches the reference, at most
// `seconds` (times the build's time scale); the last one is kept in
// build/e2e-frames/modal_box_x11/NAME-ACTUAL.png when none does.
bool ShowsReference(const std::string& window, const std::string& name, int seconds,
                    testsupport::RgbaPicture& last) {
    const testsupport::RgbaPicture expected = Reference(name);
    const fs::path folder =
        (fs::path(testsupport::BuiltProgram("..")) / "e2e-frames" / "modal_box_x11").lexically_normal();
    fs::create_directories(folder);
    if (x11test::WaitUntil([&] { return Shot(window, folder / (name + "-shot.png"), last) && Same(last, expected); },
                           std::chrono::seconds(seconds) * testsupport::TestTimeScale(), 200ms))
        return true;
    fs::copy_file(folder / (name + "-shot.png"), folder / (name + "-ACTUAL.png"),
                  fs::copy_options::overwrite_existing);
    return false;
}

TEST(ModalBoxX11, ToolsPaintAndTakeClicksWhileTheGameShowsABox) {
    if (!std::getenv("VELTORUN_X_TESTS") || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "runs under Xvfb from ctest";
    tooltest::ToolGame tool;
    testsupport::DebugInfoDescription info;
    info.keyCode = 42;
    const std::string go = tool.game.Root().Host("go");
    const std::string end = tool.game.Root().Host("end");
    // As the system writes a path: backslashes, doubled in the assembler's string.
    const auto operand = [](std::string path) {
        for (std::size_t at = 0; (at = path.find('/', at)) != std::string::npos; at += 2)
            path.replace(at, 1, "\\\\");
        return "\"" + path + "\"";
    };
    std::string script = kGame;
    script.replace(script.find("\"GO\""), 4, operand(go));
    script.replace(script.find("\"END\""), 5, operand(end));
    ASSERT_TRUE(tool.Make(script, testsupport::BuildDebugInfo(info)));
    testsupport::DebugGroupsDescription groups;
    groups.entries = {{"HPmax", "a.jaf"}, {"gs", "a.jaf"}};
    const std::vector<std::uint8_t> bytes = testsupport::BuildDebugGroups(groups);
    std::ofstream(tool.game.GameHost("game.DebugV"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    // The log viewer is placed under the middle of the screen, where the box
    // opens; the viewer keeps its default place, the top left.
    const std::map<std::string, std::string> environment = [&] {
        std::map<std::string, std::string> e = tool.game.Environment();
        e["VELTORUN_HEADLESS"] = "0";
        e["SDL_VIDEODRIVER"] = "x11";
        e["SDL_AUDIODRIVER"] = "dummy";
        // The game draws nothing: a pass in which no window presented counts
        // as a frame of the game's window. 40011 opens the variable viewer,
        // 40012 the log viewer.
        e["VELTORUN_FRAME_IDLE"] = "1";
        e["VELTORUN_FRAME_EVENTS"] = "1:4 command 40011; 1:4 command 40012";
        return e;
    }();
    {
        testsupport::CScopedEnvironment config({{"XDG_CONFIG_HOME", environment.at("XDG_CONFIG_HOME")}});
        win32only::CRegistry key;
        ASSERT_TRUE(
            key.Create("Software\\Marovek\\Kolm2IDE\\DPLogViewer", win32only::CRegistry::kCurrentUser));
        for (const auto& [name, value] : std::map<std::string, std::uint32_t>{
                 {"WindowX", 1150}, {"WindowY", 380}, {"WindowWidth", 500}, {"WindowHeight", 440}})
            ASSERT_TRUE(key.WriteDWORD(name.c_str(), value));
    }

    // The pointer stays away from the log viewer throughout.
    ASSERT_TRUE(Shell("xdotool mousemove " + std::to_string(kAwayX) + " " + std::to_string(kAwayY)));
    testsupport::ProgramResult result;
    std::atomic<bool> done{false};
    std::thread run([&] {
        result = testsupport::RunHostProgram(testsupport::BuiltProgram("veltorun"), {tool.game.GameHost()},
                                             tool.game.GameHost(), environment, 120);
        done = true;
    });
    // However the test leaves, the files let the script go on to its end (a
    // box of the game still open is answered), and the run is waited for.
    const std::function<void()> finish = [&] {
        if (!run.joinable())
            return;
        std::ofstream(go) << "go";
        std::ofstream(end) << "end";
        x11test::WaitUntil(
            [&] {
                if (done)
                    return true;
                const std::vector<std::string> now = ProgramWindows();
                if (now.size() > 1 &&
                    Output("xdotool getwindowname " + now.back()) == tool.game.GameName() + "\n")
                    Shell("xdotool windowfocus --sync " + now.back() + " sleep 0.2 key Return");
                return false;
            },
            10s, 200ms);
        run.join();
    };
    struct CFinish {
        const std::function<void()>& finish;
        ~CFinish() { finish(); }
    } finishing{finish};

    // The game's window and both tools; then the game shows its box.
    const auto waitForWindows = [&](std::size_t count, int seconds) {
        return x11test::WaitForProgramWindows(count, done,
                                              std::chrono::seconds(seconds) * testsupport::TestTimeScale());
    };
    ASSERT_EQ(waitForWindows(3, 60).size(), 3u) << "the tools did not open";
    const std::vector<std::string> viewers = WindowsNamed(kViewerTitle);
    const std::vector<std::string> logViewers = WindowsNamed(kLogViewerTitle);
    ASSERT_EQ(viewers.size(), 1u);
    ASSERT_EQ(logViewers.size(), 1u);
    std::ofstream(go) << "go";
    const std::vector<std::string> windows = waitForWindows(4, 20);
    ASSERT_EQ(windows.size(), 4u) << "no box over the two tools";
    const std::string box = windows.back();
    ASSERT_EQ(Output("xdotool getwindowname " + box), tool.game.GameName() + "\n");
    // The box lies on the log viewer (and on nothing of the viewer).
    const Geometry boxPlace = GeometryOf(box);
    const Geometry logPlace = GeometryOf(logViewers[0]);
    const Geometry viewerPlace = GeometryOf(viewers[0]);
    EXPECT_TRUE(boxPlace.width > 0 && boxPlace.x >= logPlace.x && boxPlace.y >= logPlace.y &&
                boxPlace.x + boxPlace.width <= logPlace.x + logPlace.width &&
                boxPlace.y + boxPlace.height <= logPlace.y + logPlace.height)
        << "the box does not lie on the log viewer";
    EXPECT_GE(boxPlace.x, viewerPlace.x + viewerPlace.width) << "the box covers some of the viewer";

    // A click on the global tab while the box is up; the pointer then leaves
    // every window, so that no hover is drawn. The viewer shows the globals
    // under its whole frame.
    ASSERT_TRUE(Shell("xdotool mousemove --window " + viewers[0] + " " + std::to_string(kGlobalTabX) + " " +
                      std::to_string(kGlobalTabY + kMenuBar) +
                      " sleep 0.2 mousedown 1 sleep 0.1 mouseup 1 sleep 0.2 mousemove " +
                      std::to_string(kAwayX) + " " + std::to_string(kAwayY)));
    testsupport::RgbaPicture viewer;
    EXPECT_TRUE(ShowsReference(viewers[0], "viewer_globals", 15, viewer))
        << "the click in the viewer took no effect while the box was up, or the picture differs";
    EXPECT_EQ(BlackRowsAtEdge(viewer, false), 0);
    EXPECT_EQ(BlackRowsAtEdge(viewer, true), 0);
    EXPECT_EQ(ProgramWindows().back(), box) << "the box closed before the viewer was checked";

    // The box answered; the log viewer, covered by it, shows itself again.
    ASSERT_TRUE(Shell("xdotool windowfocus --sync " + box + " sleep 0.2 key Return"));
    x11test::WaitUntil([] { return ProgramWindows().size() <= 3; }, 10s * testsupport::TestTimeScale());
    ASSERT_EQ(ProgramWindows().size(), 3u) << "the box stayed after Enter";
    testsupport::RgbaPicture logViewer;
    EXPECT_TRUE(ShowsReference(logViewers[0], "log_viewer", 10, logViewer))
        << "the log viewer kept what covered it";
    EXPECT_EQ(BlackRowsAtEdge(logViewer, false), 0);

    finish();
    EXPECT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Shown on the desktop, the box is not printed as a headless run's.
    EXPECT_EQ(result.err.find("[box]"), std::string::npos) << result.err;
}

}  // namespace
