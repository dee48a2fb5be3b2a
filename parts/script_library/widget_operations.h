#pragma once

#include <span>

#include "parts/script_library/sub_operation.h"
#include "script_vm/library_table.h"

namespace partsengine {

class CGUIButtonView;
class CGUICheckBoxView;
class CGUIComponent;
class CGUIRadioButtonBoxView;

// The part's view made the widget kind (a view of another kind is released
// with all its state); null for no part.
CGUIButtonView* GetButtonView(CGUIComponent* part);
CGUICheckBoxView* GetCheckBoxView(CGUIComponent* part);
CGUIRadioButtonBoxView* GetRadioButtonBoxView(CGUIComponent* part);

// Push buttons and check boxes: operations 112 to 151 and sub-operations 63
// to 78; radio-button boxes: sub-operations 96 to 101. In number order.
std::span<const kolm3vm::SLibraryFunction> WidgetOperations();
std::span<const SSubOperation> WidgetSubOperations();
std::span<const SSubOperation> RadioButtonBoxSubOperations();

}  // namespace partsengine
