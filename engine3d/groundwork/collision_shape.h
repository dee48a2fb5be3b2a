#pragma once

namespace sealengine {

// The common base of the engine's collision shapes (the bone collision
// shapes derive from it); it carries no data of its own.
class CCollisionShape {
public:
    CCollisionShape() = default;
    virtual ~CCollisionShape() = default;
    CCollisionShape(const CCollisionShape&) = default;
    CCollisionShape& operator=(const CCollisionShape&) = default;
};

}  // namespace sealengine
