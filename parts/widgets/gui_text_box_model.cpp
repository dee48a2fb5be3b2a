/*
 * Writes and reads the text box's settings; Load takes the fields in the order Save puts them, so
 * a change to one needs the same change in the other.
 */
#include "parts/widgets/gui_text_box_model.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/widgets/sjis_chars.h"

namespace partsengine {

CGUITextBoxModel::CGUITextBoxModel() : CGUITextEditModel(200, 30, TextCompare::kAsGiven) {}

void CGUITextBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    SaveSizeAndStyle(writer);
    writer.GetVector().push_back(m_readOnly ? 1 : 0);
    SaveTextAndSelection(writer);
    writer.WriteString(m_backgroundCG);
    writer.WriteInt(m_spare);
}

bool CGUITextBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    if (!LoadSize(reader))
        return false;
    // The chain stops at the first read that fails, so the fields after it keep their earlier
    // values.
    const bool read = m_style.Load(reader) && reader.ReadBool(m_readOnly) && LoadTextAndSelection(reader) &&
                      reader.ReadCString(m_backgroundCG) && reader.ReadInt(m_spare);
    // Also after a short read the text keeps within the limit the model holds.
    TruncateSJISText(m_maxLength, m_text);
    // Runs after the cut, on a short read too.
    TextLoaded();
    return read;
}

}  // namespace partsengine
