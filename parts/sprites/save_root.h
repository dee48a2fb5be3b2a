#pragma once

#include <string>

namespace partsengine {

// The main system's folders the part sprites read, asked on every call.
class CSaveRoot {
public:
    virtual ~CSaveRoot() = default;

    // The save root (Shift-JIS, ending with a backslash once set); empty
    // without a main system or without the path interface.
    std::string GetSaveRootFolder() const;
};

}  // namespace partsengine
