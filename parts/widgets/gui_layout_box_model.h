#pragma once

#include <cstdint>

#include "parts/widgets/gui_widget_model.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

// The settings of a layout box (view kind 8): the arrangement mode (0 none,
// 1 columns, 2 rows, anything else none and size 0 x 0), wrapping at a
// length, the anchor 1..9 and the inner margins. Setters store as given
// (no clamping) and tell the view only when a value changed.
class CGUILayoutBoxModel : public CGUIWidgetModel {
public:
    enum Margin : int { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

    int GetMode() const { return m_mode; }
    bool GetWrap() const { return m_wrap; }
    int GetWrapLength() const { return m_wrapLength; }
    int GetAlignment() const { return m_alignment; }
    int GetMargin(Margin which) const { return m_margin[which]; }

    void SetMode(int mode);
    // Both stored together when either differs.
    void SetWrap(bool wrap, int length);
    void SetAlignment(int alignment);
    // All four stored together when any differs.
    void SetMargin(int top, int bottom, int left, int right);

    // Mode, wrap (one byte), wrap length, alignment, margins top, bottom,
    // left, right.
    void Save(fileimage::CFileImageMaker& writer) const;
    // The same order; false at the first short read, with what was read kept.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    std::int32_t m_mode = 1;
    bool m_wrap = false;
    std::int32_t m_wrapLength = 200;
    std::int32_t m_alignment = 1;
    std::int32_t m_margin[4] = {0, 0, 0, 0};
};

}  // namespace partsengine
