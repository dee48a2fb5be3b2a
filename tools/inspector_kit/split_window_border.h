#pragma once

#include <cstdint>
#include <string>

#include "foundation/gui/dib_surface.h"
#include "tools/inspector_kit/kit_flavour.h"
#include "tools/inspector_kit/window.h"

namespace inspectorkit {

// A draggable bar of a CSplitWindow, a child window of the split window's
// parent. The left button takes the capture; the first mouse move after it
// inside the bar's hot zone grabs the bar and sets the split window's
// dragging flag; the split window then moves the bar at each tick of its
// owner's timer (CSplitWindow::Update). The release clears the dragging flag
// and sets the released flag; the next tick ends the drag.
class CSplitWindowBorder : public CWindow {
public:
    static constexpr int kHotZoneMargin = 5;

    explicit CSplitWindowBorder(std::string className);
    LResult WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) override;

    // Wiring by the split window: its flags, the bar width, the colour.
    void Attach(bool* released, bool* dragging, int barWidth, int red, int green, int blue,
                KitFlavour flavour);

    bool IsGrabbed() const { return m_grabbed; }
    void SetGrabbed(bool grabbed) { m_grabbed = grabbed; }
    // Sound flavour: the back buffer could not be made at the last size.
    bool IsBroken() const { return m_broken; }
    // What the bar last painted (its client size).
    win32only::CDIBSurface& GetBackBuffer() { return m_backBuffer; }

protected:
    // The cursor offset inside the bar that decides the hot zone, and
    // whether that offset lies in it.
    virtual bool InHotZone(int dx, int dy, int width, int height) const = 0;
    virtual int CursorId() const = 0;
    // The lighter and darker bands over the bar's full colour.
    virtual void PaintBands(std::uint32_t lighter, std::uint32_t darker, int width, int height) = 0;

    void FillRect(int left, int top, int right, int bottom, std::uint32_t pixel);
    int BarWidth() const { return m_barWidth; }

private:
    LResult OnSize(WindowHandle window, int width, int height);
    LResult OnPaint(WindowHandle window);
    LResult OnDrag(WindowHandle window);

    int m_margin = kHotZoneMargin;
    win32only::CDIBSurface m_backBuffer;
    bool m_buttonDown = false;
    bool* m_released = nullptr;
    bool* m_dragging = nullptr;
    int m_barWidth = 0;
    int m_red = 255;
    int m_green = 255;
    int m_blue = 255;
    bool m_grabbed = false;
    bool m_broken = false;
    KitFlavour m_flavour = KitFlavour::kParts;
};

// Between two columns: dragged left and right.
class CSplitWindowBorderWidthTuning : public CSplitWindowBorder {
public:
    using CSplitWindowBorder::CSplitWindowBorder;

protected:
    bool InHotZone(int dx, int dy, int width, int height) const override;
    int CursorId() const override;
    void PaintBands(std::uint32_t lighter, std::uint32_t darker, int width, int height) override;
};

// Between two rows: dragged up and down.
class CSplitWindowBorderHeightTuning : public CSplitWindowBorder {
public:
    using CSplitWindowBorder::CSplitWindowBorder;

protected:
    bool InHotZone(int dx, int dy, int width, int height) const override;
    int CursorId() const override;
    void PaintBands(std::uint32_t lighter, std::uint32_t darker, int width, int height) override;
};

// Where a vertical and a horizontal bar meet: dragged both ways.
class CSplitWindowBorderCrossTuning : public CSplitWindowBorder {
public:
    using CSplitWindowBorder::CSplitWindowBorder;

protected:
    bool InHotZone(int dx, int dy, int width, int height) const override;
    int CursorId() const override;
    void PaintBands(std::uint32_t lighter, std::uint32_t darker, int width, int height) override;
};

}  // namespace inspectorkit
