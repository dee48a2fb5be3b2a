#pragma once

#include <functional>

#include "parts/part_tree/gui_view.h"

namespace partsengine {

class CGUIComponentList;
class CGUIController;

// Makes the view of a kind for a part. Each view kind registers its maker
// when it is built; a kind nobody registered makes no view (null), so a part
// asked for it, or an image naming it, is refused.
class CGUIViewFactory {
public:
    using Maker =
        std::function<CGUIView*(CGUIComponent* part, CGUIComponentList* list, CGUIController* controller)>;

    // Replaces the maker of the kind (0 to 10); an empty maker removes it.
    static void Register(int kind, Maker maker);
    static bool Has(int kind);
    // A new view with one reference, or null.
    static CGUIView* Make(int kind, CGUIComponent* part, CGUIComponentList* list, CGUIController* controller);
};

}  // namespace partsengine
