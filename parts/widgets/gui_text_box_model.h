#pragma once

#include <string>

#include "parts/widgets/gui_text_edit_model.h"

namespace partsengine {

// The settings of a one-line text box (view kind 4): size, text style, the
// text and its limit in characters, read-only, selection colour, background
// CG and a spare value the script keeps there. Every setter stores only a
// value that differs and then tells the view.
class CGUITextBoxModel : public CGUITextEditModel {
public:
    // Total inset of the text area, 3 pixels each side; fixed, not saved.
    static constexpr int kInset = 6;

    CGUITextBoxModel();

    int GetInset() const { return kInset; }
    bool IsReadOnly() const { return m_readOnly; }
    const std::string& GetBackgroundCGName() const { return m_backgroundCG; }
    int GetSpareValue() const { return m_spare; }

    // SetSize: the font size follows the height (height - inset).
    void SetReadOnly(bool on) { Store(m_readOnly, on); }
    void SetBackgroundCGName(const std::string& name) { Store(m_backgroundCG, name); }
    void SetSpareValue(int value) { Store(m_spare, value); }

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads what Save wrote; the text is cut to the limit read and the font
    // size is kept as read. False on a short image, with what was read kept.
    bool Load(fileimage::CFileImageAnalyser& reader);

protected:
    void FitStyle() override { m_style.m_fontSize = m_height - kInset; }

private:
    bool m_readOnly = false;
    std::string m_backgroundCG;
    int m_spare = 0;
};

}  // namespace partsengine
