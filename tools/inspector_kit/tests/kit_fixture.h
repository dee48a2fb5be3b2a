#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "testing/golden_image.h"
#include "tools/inspector_kit/split_window.h"
#include "tools/inspector_kit/window.h"

namespace inspectorkittest {

namespace pw = platform::window;
namespace msg = pw::msg;
using inspectorkit::CSplitWindow;
using inspectorkit::CWindow;
using inspectorkit::LParam;
using inspectorkit::LResult;
using inspectorkit::WParam;
using platform::WindowHandle;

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

// A plain pane: its class brush is all it shows. It notes every message
// that reaches the object.
class CPane : public CWindow {
public:
    CPane(std::string name, std::uint32_t colour)
        : CWindow(std::move(name), inspectorkit::WindowClass{0, pw::cursor::kArrow, colour, 0}) {}
    LResult WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) override {
        messages.push_back(message);
        return CWindow::WindowProc(window, message, first, second);
    }
    std::vector<std::uint32_t> messages;
};

// A test frame: a top-level window whose client is a grid of plain panes,
// laid out on every size change and dragged by its 33 ms timer.
class CTestFrame : public CWindow {
public:
    static constexpr int kTimerId = 1;
    static constexpr int kTick = 33;

    CTestFrame(std::string name, int columns, int rows, inspectorkit::KitFlavour flavour)
        : CWindow(std::move(name)), m_columns(columns), m_rows(rows), m_flavour(flavour) {}
    ~CTestFrame() override { Destroy(); }

    // Panes of the given first sizes (made at 0, 0) in column-major order.
    // With a parent the frame is a child pane of it, at (0, 0).
    bool Open(int clientWidth, int clientHeight, std::vector<pw::Rect> paneSizes,
              std::vector<std::uint32_t> colours, std::uint32_t barColour = 0xD2D2D2,
              WindowHandle parent = platform::kNoWindow) {
        m_paneSizes = std::move(paneSizes);
        m_colours = std::move(colours);
        m_barColour = barColour;
        const std::uint32_t style = parent != platform::kNoWindow
                                        ? pw::style::kChild | pw::style::kVisible
                                        : pw::style::kOverlappedWindow | pw::style::kClipChildren;
        if (!Create(clientWidth, clientHeight, "test frame", style, 0, 0, parent, 0, 0))
            return false;
        // As the inspectors do: once to the first size, and again when the
        // first size change arrives (the first pass places the later columns
        // only after sizing them).
        split.Resize(clientWidth, clientHeight);
        split.Resize(clientWidth, clientHeight);
        pw::SetTimer(GetHandle(), kTimerId, kTick);
        return true;
    }

    LResult WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) override {
        switch (message) {
            case msg::kCreate: {
                split.Create(GetClassName() + "Split", window, 0, m_columns, m_rows, 8, m_barColour,
                             m_flavour);
                split.SetMinimumPaneSize(50, 50);
                for (int c = 0; c < m_columns; ++c)
                    for (int r = 0; r < m_rows; ++r) {
                        const std::size_t i = static_cast<std::size_t>(c * m_rows + r);
                        auto pane = std::make_unique<CPane>(GetClassName() + "Pane" + std::to_string(i),
                                                            m_colours[i % m_colours.size()]);
                        const pw::Rect& size = m_paneSizes[i % m_paneSizes.size()];
                        if (!pane->Create(size.Width(), size.Height(), "",
                                          pw::style::kChild | pw::style::kVisible, 0, 0, window, 0, 0))
                            return -1;
                        if (m_flavour == inspectorkit::KitFlavour::kSound && m_columns == 1)
                            split.SetWindow(pane.get(), r);
                        else
                            split.SetWindow(pane.get(), c, r);
                        panes.push_back(std::move(pane));
                    }
                return 0;
            }
            case msg::kSize:
                split.Resize(pw::LowWord(static_cast<std::uintptr_t>(second)),
                             pw::HighWord(static_cast<std::uintptr_t>(second)));
                return 0;
            case msg::kTimer:
                updates.push_back(split.Update());
                return 0;
            case msg::kMouseWheel:
                wheels.push_back(static_cast<std::int16_t>(pw::HighWord(first)));
                return 0;
            case msg::kDestroy:
                for (auto& pane : panes)
                    pane->Destroy();
                return 0;
            default:
                return CWindow::WindowProc(window, message, first, second);
        }
    }

    CSplitWindow split;
    std::vector<std::unique_ptr<CPane>> panes;
    std::vector<bool> updates;
    std::vector<int> wheels;

private:
    int m_columns;
    int m_rows;
    inspectorkit::KitFlavour m_flavour;
    std::vector<pw::Rect> m_paneSizes;
    std::vector<std::uint32_t> m_colours;
    std::uint32_t m_barColour = 0;
};

// A window's rectangle in its parent's client coordinates.
inline pw::Rect Placed(WindowHandle window) {
    pw::Rect rect;
    CWindow::GetNormalRect(window, rect);
    return rect;
}

inline testsupport::GoldenResult ComparePixels(const std::string& name, int width, int height,
                                               const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return testsupport::CompareWithGolden(name, width, height, bytes, {0, 0.0});
}

}  // namespace inspectorkittest
