#pragma once

#include <cstdint>
#include <string>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/widgets/gui_widget_model.h"

namespace partsengine {

// The settings of a scroll bar: sizes, a range (total - visible, never below
// 0) and a position inside it with its rate 0..1, the arrow step and the
// base of the four picture names. The horizontal and the vertical bar keep
// the same fields; they differ in the names derived from the base.
class CGUIScrollbarModel : public CGUIWidgetModel {
public:
    explicit CGUIScrollbarModel(bool vertical);

    std::int32_t GetCursorOnSound() const { return m_cursorOnSound; }
    // The sounds and the step are read at their next use: no refresh.
    void SetCursorOnSound(std::int32_t number) { m_cursorOnSound = number; }
    std::int32_t GetPressSound() const { return m_pressSound; }
    void SetPressSound(std::int32_t number) { m_pressSound = number; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetSize(int width, int height);
    int GetFirstButtonLength() const { return m_first; }
    void SetFirstButtonLength(int length) { Store(m_first, length); }
    int GetSecondButtonLength() const { return m_second; }
    void SetSecondButtonLength(int length) { Store(m_second, length); }
    int GetTotal() const { return m_total; }
    // Both clamp the position again to the new range.
    void SetTotal(int total);
    int GetVisible() const { return m_visible; }
    void SetVisible(int visible);
    int GetPos() const { return m_pos; }
    float GetRate() const { return m_rate; }
    int GetStep() const { return m_step; }
    void SetStep(int step) { m_step = step; }
    // max(total - visible, 0), taken in 64 bits and kept within the int range.
    int GetRange() const;
    // The position clamped to 0..range; the rate follows (1.0 when nothing
    // scrolls). A position given in 64 bits (an arrow step) clamps the same.
    void SetPos(std::int64_t position);
    // The rate clamped to 0..1 (NaN counts as 1.0); the position follows.
    void SetRate(float rate);
    const std::string& GetCGName() const { return m_cgName; }
    void SetCGName(const std::string& name);
    const std::string& GetFirstButtonCGName() const { return m_firstName; }
    const std::string& GetSecondButtonCGName() const { return m_secondName; }
    const std::string& GetBarCGName() const { return m_barName; }
    const std::string& GetBackgroundCGName() const { return m_backgroundName; }
    // Kept without notice when the bar had to grow to hold its parts.
    void WidenTo(int width) { m_width = width; }
    void HeightenTo(int height) { m_height = height; }

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads the fields in save order and stores them as read (a saved
    // position outside the range stays until the next SetPos or SetRate);
    // false at the first short read.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    template <typename T>
    void Store(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        Notify();
    }

    bool m_vertical;
    std::int32_t m_cursorOnSound = 0;
    std::int32_t m_pressSound = 0;
    std::int32_t m_width;
    std::int32_t m_height;
    std::int32_t m_first = 24;
    std::int32_t m_second = 24;
    std::int32_t m_total = 100;
    std::int32_t m_visible = 1;
    std::int32_t m_pos = 0;
    float m_rate = 0.0f;
    std::int32_t m_step = 1;
    std::string m_cgName;
    std::string m_firstName;
    std::string m_secondName;
    std::string m_barName;
    std::string m_backgroundName;
};

class CGUIHScrollbarModel : public CGUIScrollbarModel {
public:
    CGUIHScrollbarModel() : CGUIScrollbarModel(false) {}
};

class CGUIVScrollbarModel : public CGUIScrollbarModel {
public:
    CGUIVScrollbarModel() : CGUIScrollbarModel(true) {}
};

}  // namespace partsengine
