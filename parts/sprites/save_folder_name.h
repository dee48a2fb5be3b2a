#pragma once

#include <string>

namespace partsengine {

// The start-up settings the part sprites read, asked of the main system on
// every call.
class CSaveFolderName {
public:
    virtual ~CSaveFolderName() = default;

    // The save-folder setting (Shift-JIS); empty without a main system or
    // without the settings interface.
    std::string GetSaveFolderName() const;
};

}  // namespace partsengine
