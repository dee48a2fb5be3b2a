#include "parts/sprites/sprite_factory.h"

#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/sprites/loop_cg_sprite.h"

// Text, gauge and numeral sprites.
#include "parts/sprites/h_gauge_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/sprites/v_gauge_sprite.h"

// Hit areas.
#include "parts/sprites/cg_detection_sprite.h"
#include "parts/sprites/rectangle_detection_sprite.h"

// Construction sprites.
#include "parts/sprites/construction_sprite.h"

// Movie and 3D-layer sprites.
#include "parts/sprites/3d_layer_sprite.h"
#include "parts/sprites/movie_sprite.h"

// Each kind's row below stands apart from its neighbours, so the kinds still
// to come each add their own row (and include) without touching the others.

namespace partsengine {

CSprite* CreateSprite(int kind, const CSpriteServices& s) {
    switch (kind) {
        case kSpriteKindLoopCG:
            return new CLoopCGSprite(s.m_engine);

        case kSpriteKindText:
            return new CTextSprite(s.m_engine, s.m_graph);

        case kSpriteKindHGauge:
            return new CHGaugeSprite(s.m_engine);
        case kSpriteKindVGauge:
            return new CVGaugeSprite(s.m_engine);
        case kSpriteKindNumeral:
            return new CNumeralSprite(s.m_engine);

        case kSpriteKindRectangleDetection:
            return new CRectangleDetectionSprite();
        case kSpriteKindCGDetection:
            return new CCGDetectionSprite(s.m_engine, s.m_factory, s.m_graph);

        case kSpriteKindConstruction:
            return new CConstructionSprite(s.m_engine, s.m_factory, s.m_graph);

        case kSpriteKindFlat:
            return new CFlatSprite(s.m_soundManager, s.m_engine, s.m_factory, s.m_graph, s.m_flatEngine);

        case kSpriteKind3DLayer:
            return new C3DLayerSprite(s.m_engine, s.m_factory, s.m_graph);
        case kSpriteKindMovie:
            return new CMovieSprite(s.m_engine, s.m_factory, s.m_graph);

        default:
            if (kind >= kSpriteKindLoopCG && kind <= kSpriteKindMovie) {
                return nullptr;  // a kind this build does not make yet
            }
            return new CCGSprite(s.m_engine, s.m_factory, s.m_graph);
    }
}

}  // namespace partsengine
