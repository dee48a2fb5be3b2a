/*
 * Keeps one maker per view kind in a table that Register fills and Make reads, so a kind has to be
 * registered before a part asks for it.
 */
#include "parts/part_tree/gui_view_factory.h"

#include <array>

namespace partsengine {

namespace {

std::array<CGUIViewFactory::Maker, kViewKindCount>& Makers() {
    // Built on first use, so registering during static initialisation finds it ready.
    static std::array<CGUIViewFactory::Maker, kViewKindCount> makers;
    return makers;
}

}  // namespace

void CGUIViewFactory::Register(int kind, Maker maker) {
    if (kind >= 0 && kind < kViewKindCount)
        Makers()[kind] = std::move(maker);
}

bool CGUIViewFactory::Has(int kind) {
    return kind >= 0 && kind < kViewKindCount && Makers()[kind];
}

CGUIView* CGUIViewFactory::Make(int kind, CGUIComponent* part, CGUIComponentList* list,
                                CGUIController* controller) {
    // Also catches an empty maker, whose call would throw.
    if (!Has(kind))
        return nullptr;
    return Makers()[kind](part, list, controller);
}

}  // namespace partsengine
