#pragma once

#include <string>

namespace partsengine {

// The start-up settings the part sprites read, asked of the main system on
// every call.
class CSaveFolderSetting {
public:
    virtual ~CSaveFolderSetting() = default;

    // The save-folder setting (Shift-JIS); empty without a main system or
    // without the settings interface.
    std::string GetSaveFolderName() const;
};

}  // namespace partsengine
