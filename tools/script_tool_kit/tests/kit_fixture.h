#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "tools/script_tool_kit/icon_resources.h"
#include "tools/script_tool_kit/text_child_wnd.h"
#include "tools/script_tool_kit/window.h"

namespace kittest {

namespace pw = platform::window;
using dpanalysis::LParam;
using dpanalysis::LResult;
using dpanalysis::WParam;
using platform::WindowHandle;

// The settings store in a folder of its own for the test's life.
class CScopedConfigHome {
public:
    CScopedConfigHome() {
        char pattern[] = "/tmp/kit-config-XXXXXX";
        m_folder = mkdtemp(pattern);
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old, m_hadOld = true;
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    }
    ~CScopedConfigHome() {
        if (m_hadOld)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

private:
    std::string m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

// The timer clock the windows' timers run on, moved by the test.
inline std::uint64_t g_now = 1000;
inline std::uint64_t TestClock() {
    return g_now;
}

inline void Pump() {
    pw::Message m;
    while (pw::PeekMessage(m))
        pw::DispatchMessage(m);
}

// The window's icon is the module's icon `id`.
inline bool ShowsIcon(WindowHandle window, int id) {
    std::vector<std::uint32_t> shown;
    std::vector<std::uint32_t> icon;
    int width = 0;
    int height = 0;
    return pw::GetWindowIcon(window, shown, width, height) && dpanalysis::LoadIconPicture(id, icon) &&
           width == dpanalysis::kIconSize && height == dpanalysis::kIconSize && shown == icon;
}

// A top-level tool window of the kit; closing it does not end a loop.
class CFrameWnd : public dpanalysis::CWindow {
public:
    CFrameWnd() { m_className = "KitTestFrame"; }
    LResult OnDestroy(WindowHandle, WParam, LParam) override { return 0; }
    LResult OnUserMessage(WindowHandle w, std::uint32_t message, WParam a, LParam b) override {
        userMessages.push_back(message);
        return CWindow::OnUserMessage(w, message, a, b);
    }
    std::vector<std::uint32_t> userMessages;
};

// A text pane over a list of lines: int and return are keywords, and a line
// is a comment from "//" on.
class CTestTextPane : public dpanalysis::CTextChildWnd {
public:
    int GetLineCount() override { return static_cast<int>(lines.size()); }
    int GetColumnCount() override { return columns; }
    int DrawLine(win32only::CDIBSurface& dc, int line, int x, int y) override {
        drawn.push_back(line);
        m_line = lines[line].c_str();
        return DrawText(dc, lines[line], x, y);
    }
    bool IsKeyword(std::string_view token) override {
        tokens.emplace_back(token);
        return token == "int" || token == "return";
    }
    bool IsComment(const char* character) override {
        if (!m_line)
            return false;
        const char* slash = std::strstr(m_line, "//");
        return slash && character >= slash;
    }
    // DrawText outside DrawLine: comments are looked for in `text`.
    int Draw(win32only::CDIBSurface& dc, const std::string& text, int x, int y) {
        m_line = text.c_str();
        return DrawText(dc, text, x, y);
    }

    std::vector<std::string> lines;
    int columns = 20;
    std::vector<int> drawn;
    std::vector<std::string> tokens;

private:
    const char* m_line = nullptr;
};

}  // namespace kittest
