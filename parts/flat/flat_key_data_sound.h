#pragma once

#include <string>

#include "parts/flat/flat_key_data.h"

namespace partsengine {

// A sound key: at its frame the layer plays its resource.
class CFlatKeyDataSound : public CFlatKeyData {
public:
    int GetKind() const override { return kKindSound; }

    std::string m_name;  // always empty
};

}  // namespace partsengine
