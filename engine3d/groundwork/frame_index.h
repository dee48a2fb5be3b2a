#pragma once

#include <cstdint>

namespace sealengine {

// A keyframe value: a texture-animation frame index. Its tracks are step
// tracks, so it has no arithmetic; an empty track gives 0.
class CFrameIndex {
public:
    CFrameIndex() = default;
    explicit CFrameIndex(std::int32_t value) : index(value) {}
    virtual ~CFrameIndex() = default;
    CFrameIndex(const CFrameIndex&) = default;
    CFrameIndex& operator=(const CFrameIndex&) = default;

    bool operator==(const CFrameIndex& other) const { return index == other.index; }

    std::int32_t index = 0;
};

}  // namespace sealengine
