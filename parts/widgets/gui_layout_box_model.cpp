/*
 * Holds a layout box's settings and moves them to and from a file image. The setters compare the
 * incoming values with the stored ones and call Notify once after a difference, so setting equal
 * values causes no update. Save and Load go through the fields in the same order, so a field added
 * to one needs the same place in the other. Load writes straight into the fields and calls no
 * Notify.
 */
#include "parts/widgets/gui_layout_box_model.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

namespace partsengine {

void CGUILayoutBoxModel::SetMode(int mode) {
    if (m_mode == mode)
        return;
    m_mode = mode;
    Notify();
}

void CGUILayoutBoxModel::SetWrap(bool wrap, int length) {
    if (m_wrap == wrap && m_wrapLength == length)
        return;
    m_wrap = wrap;
    m_wrapLength = length;
    Notify();
}

void CGUILayoutBoxModel::SetAlignment(int alignment) {
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    Notify();
}

void CGUILayoutBoxModel::SetMargin(int top, int bottom, int left, int right) {
    if (m_margin[kTop] == top && m_margin[kBottom] == bottom && m_margin[kLeft] == left && m_margin[kRight] == right)
        return;
    m_margin[kTop] = top;
    m_margin[kBottom] = bottom;
    m_margin[kLeft] = left;
    m_margin[kRight] = right;
    Notify();
}

void CGUILayoutBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_mode);
    writer.GetVector().push_back(m_wrap ? 1 : 0);
    writer.WriteInt(m_wrapLength);
    writer.WriteInt(m_alignment);
    for (std::int32_t margin : m_margin)
        writer.WriteInt(margin);
}

bool CGUILayoutBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    // The chain stops at the first failed read, so the fields after it keep their earlier values.
    if (!reader.ReadInt(m_mode) || !reader.ReadBool(m_wrap) || !reader.ReadInt(m_wrapLength) ||
        !reader.ReadInt(m_alignment))
        return false;
    for (std::int32_t& margin : m_margin)
        if (!reader.ReadInt(margin))
            return false;
    return true;
}

}  // namespace partsengine
