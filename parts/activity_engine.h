#pragma once

#include <string>

class IQPKFactory;

namespace partsengine {

// The file access of activities: the activity archive ("<code name>Pact.qpk",
// archive 4) and, in development, the loose ".pact" files of the game's
// "Data\Activity" folder. Reading and writing the files come with the
// activities themselves; the engine object only initialises it.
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

    IQPKFactory* GetArchive() const { return m_archive; }
    bool IsDevelopment() const { return m_development; }
    // The game folder's "Data\Activity"; empty before Init.
    const std::string& GetLooseFolder() const { return m_looseFolder; }
    const std::string& GetArchiveSuffix() const { return m_archiveSuffix; }
    const std::string& GetExtension() const { return m_extension; }

private:
    void ReleaseArchive();

    std::string m_archiveSuffix = "Pact.qpk";
    std::string m_extension = ".pact";
    IQPKFactory* m_archive = nullptr;
    bool m_development = false;
    std::string m_looseFolder;
};

}  // namespace partsengine
