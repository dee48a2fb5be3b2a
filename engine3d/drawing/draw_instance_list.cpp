/*
 * Orders one frame's drawables and draws them pass by pass. Sort compares pairs with DrawOrderLess
 * and has to run before Draw, which just walks the list and stops at the first failure.
 */
#include "engine3d/drawing/draw_instance_list.h"

#include <algorithm>

namespace sealengine {

bool DrawOrderLess(CDrawInstance* a, CDrawInstance* b) {
    const bool aTranslucent = a->IsTranslucent();
    const bool bTranslucent = b->IsTranslucent();
    // Depths 0.9 and 0.4 put the 0.9 first; equal depths compare false both ways, which leaves the
    // pair in its existing order.
    if (aTranslucent && bTranslucent)
        return a->GetDepth() > b->GetDepth();
    if (aTranslucent)
        return false;
    if (bTranslucent)
        return true;
    const std::uintptr_t aMaterial = a->GetSortKey(0);
    const std::uintptr_t bMaterial = b->GetSortKey(0);
    if (aMaterial != 0 && bMaterial != 0 && aMaterial != bMaterial)
        return aMaterial < bMaterial;
    return a->GetSortKey(1) < b->GetSortKey(1);
}

bool CDrawInstanceList::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    for (CDrawInstance* instance : m_list)
        if (!instance->Draw(pass, renderer, engine))
            return false;
    return true;
}

void CDrawInstanceList::Sort() {
    if (!m_list.empty())
        std::stable_sort(m_list.begin(), m_list.end(), DrawOrderLess);
}

}  // namespace sealengine
