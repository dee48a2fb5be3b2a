#pragma once

#include <string>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/widgets/gui_button_face_model.h"

namespace partsengine {

// The settings of a check box. Setters compare, store and tell the view;
// the check state is changed through the view's SetCheck, which also tells
// the listeners. The two sounds are stored without a rebuild: the view
// hands them to its inner parts in the next frame, which must therefore
// look at it.
class CGUICheckBoxModel : public CGUIButtonFaceModel {
public:
    CGUICheckBoxModel();

    int GetBoxWidth() const { return m_width; }
    int GetBoxHeight() const { return m_height; }
    void SetBoxSize(int width, int height) { StoreSize(width, height); }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool on) { Store(m_checked, on); }
    // Unchecked (checked false) or checked state names, states 1 to 3,
    // derived from the CG name.
    const std::string& GetStateCGName(bool checked, int state) const;
    bool IsButtonLook() const { return m_buttonLook; }
    void SetButtonLook(bool on) { Store(m_buttonLook, on); }

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads the fields in save order; false at the first short read, with
    // the fields read so far kept.
    bool Load(fileimage::CFileImageAnalyser& reader);

protected:
    void DeriveNames(const std::string& name) override;

private:
    bool m_checked = false;
    std::string m_names[2][3];
    bool m_buttonLook = false;
};

}  // namespace partsengine
