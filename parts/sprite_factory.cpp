#include "parts/sprite_factory.h"

#include "parts/cg_sprite.h"
#include "parts/flat_sprite.h"
#include "parts/loop_cg_sprite.h"
#include "parts/rectangle_detection_sprite.h"

// Each kind's row below stands apart from its neighbours, so the kinds still
// to come each add their own row (and include) without touching the others.

namespace partsengine {

CSprite* CreateSprite(int kind, const CSpriteServices& s) {
    switch (kind) {
        case kSpriteKindLoopCG:
            return new CLoopCGSprite(s.m_engine);

            // kSpriteKindText (13): with the text part sprites.

            // kSpriteKindHGauge, kSpriteKindVGauge, kSpriteKindNumeral (14-16):
            // with the gauge and numeral sprites.

        case kSpriteKindRectangleDetection:
            return new CRectangleDetectionSprite();

            // kSpriteKindConstruction, kSpriteKindCGDetection (18, 19): with the
            // construction and hit-area sprites.

        case kSpriteKindFlat:
            return new CFlatSprite(s.m_soundManager, s.m_engine, s.m_factory, s.m_graph, s.m_flatEngine);

            // kSpriteKind3DLayer, kSpriteKindMovie (21, 22): with the movie and
            // 3D-layer sprites.

        default:
            if (kind >= kSpriteKindLoopCG && kind <= kSpriteKindMovie) {
                return nullptr;  // a kind this build does not make yet
            }
            return new CCGSprite(s.m_engine, s.m_factory, s.m_graph);
    }
}

}  // namespace partsengine
