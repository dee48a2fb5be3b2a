#pragma once

#include <string>

class IQPKFactory;

namespace partsengine {

// The Flat animation engine as the parts engine holds it. Stand-in until the
// Flat player lands: Init finds the archive and the loose folder as the
// player will, but no animation is ever loaded.
class CFlatEngine {
public:
    static constexpr int kFlatArchiveSlot = 3;

    CFlatEngine() = default;
    virtual ~CFlatEngine();
    CFlatEngine(const CFlatEngine&) = delete;
    CFlatEngine& operator=(const CFlatEngine&) = delete;

    // Takes the archive factory, the development flag and the game folder
    // from the main system and mounts "<code name>Flat.qpk" as archive 3 when
    // that file exists. False when the archive factory, the main system or
    // the start-up settings are missing.
    bool Init();
    void Release();

    bool IsDevelopment() const { return m_development; }
    // The game folder's "Data\Flat"; empty before Init.
    const std::string& GetFlatFolder() const { return m_folder; }

private:
    IQPKFactory* m_factory = nullptr;
    bool m_development = false;
    std::string m_folder;
};

}  // namespace partsengine
