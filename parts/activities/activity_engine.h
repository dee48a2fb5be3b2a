#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IQPKFactory;

namespace partsengine {

// Where activity files live: "<code name>Pact.qpk" (archive 4), and in
// development mode the game folder's "Data\Activity", read first and the
// only place written. Activity names come from scripts, so loose paths are
// joined inside that folder; a name that would leave it is refused.
class CActivityEngine {
public:
    static constexpr int kActivityArchiveSlot = 4;

    CActivityEngine() = default;
    virtual ~CActivityEngine();
    CActivityEngine(const CActivityEngine&) = delete;
    CActivityEngine& operator=(const CActivityEngine&) = delete;

    // Takes the archive factory, the development flag and the game folder
    // from the main system and mounts the activity archive when the game
    // folder holds it. False when the archive factory, the main system or
    // the start-up settings are missing.
    bool Init();
    void Release();

    // The loose file "<folder>\<name without extension, lower case>.pact" in
    // development mode, else the archive entry of exactly that name.
    bool Load(std::vector<std::uint8_t>& bytes, const std::string& fileName);
    bool Exists(const std::string& fileName);
    // Development mode only; the file is replaced whole or not at all.
    bool WriteFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

    bool IsDevelopment() const { return m_development; }
    // The game folder's "Data\Activity"; empty before Init.
    const std::string& GetLooseFolder() const { return m_looseFolder; }

private:
    // The loose path of the file's title, false when the name would leave the folder.
    bool LoosePath(const std::string& fileName, bool lowerCase, std::string& path) const;

    std::string m_archiveSuffix = "Pact.qpk";
    std::string m_extension = ".pact";
    IQPKFactory* m_archive = nullptr;
    bool m_development = false;
    std::string m_looseFolder;
};

}  // namespace partsengine
