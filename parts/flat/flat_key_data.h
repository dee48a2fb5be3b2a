#pragma once

#include "parts/flat/flat_ref_counted.h"

namespace partsengine {

// A key of a Flat layer: 0 graphic, 1 sound, 2 script.
class CFlatKeyData : public CFlatRefCounted {
public:
    static constexpr int kKindGraphic = 0;
    static constexpr int kKindSound = 1;
    static constexpr int kKindScript = 2;

    virtual int GetKind() const = 0;
};

}  // namespace partsengine
