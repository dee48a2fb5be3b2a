#pragma once

namespace exfile {

// Held by every EX compile pass next to its reference to the compile log; it
// carries no state of its own.
class CDebugOutputWrapper {
public:
    virtual ~CDebugOutputWrapper() = default;
};

}  // namespace exfile
