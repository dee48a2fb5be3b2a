#pragma once

#include <string>

namespace partsengine {

// The start-up settings the part sprites read, asked of the main system on
// every call.
class CKolm0Ini {
public:
    virtual ~CKolm0Ini() = default;

    // The save-folder setting (Shift-JIS); empty without a main system or
    // without the settings interface.
    std::string GetSaveFolderName() const;
};

}  // namespace partsengine
