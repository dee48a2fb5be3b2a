#pragma once

#include "parts/sprites/sprite_services.h"

namespace partsengine {

class CSprite;

// A new part sprite of the kind with one reference for the caller, made with
// the services that kind draws with; any number outside 11..22 makes a CG
// sprite. Null for a kind this build cannot make yet.
CSprite* CreateSprite(int kind, const CSpriteServices& services);

}  // namespace partsengine
