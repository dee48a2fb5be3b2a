#pragma once

#include <string>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/widgets/gui_button_face_model.h"

namespace partsengine {

class IAddConstructionPartsProcess;

// The settings of a push button. Setters compare, store and tell the view.
class CGUIButtonModel : public CGUIButtonFaceModel {
public:
    // Default-artwork pictures a look slot may replace.
    enum Look { kLookNormal, kLookHover, kLookPressed, kLookDisabled, kLookCount };

    CGUIButtonModel();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetSize(int width, int height) { StoreSize(width, height); }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { Store(m_enabled, on); }
    bool IsExactHit() const { return m_exactHit; }
    void SetExactHit(bool on) { Store(m_exactHit, on); }
    // The four state names, derived from the CG name.
    const std::string& GetNormalCGName() const { return m_normalName; }
    const std::string& GetHoverCGName() const { return m_hoverName; }
    const std::string& GetPressedCGName() const { return m_pressedName; }
    const std::string& GetDisabledCGName() const { return m_disabledName; }
    // A look owned by another widget, drawn instead of the button's own
    // plain face; never freed nor saved here. Null empties the slot.
    IAddConstructionPartsProcess* GetLook(int slot) const;
    void SetLook(int slot, IAddConstructionPartsProcess* look);

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads the fields in save order; false at the first short read, with
    // the fields read so far kept.
    bool Load(fileimage::CFileImageAnalyser& reader);

protected:
    void DeriveNames(const std::string& name) override;

private:
    bool m_enabled = true;
    bool m_exactHit = false;
    std::string m_normalName;
    std::string m_hoverName;
    std::string m_pressedName;
    std::string m_disabledName;
    IAddConstructionPartsProcess* m_looks[kLookCount] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace partsengine
