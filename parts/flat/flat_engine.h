#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IQPKFactory;

namespace partsengine {

class CFlatData;

// Finds, loads and caches Flat animations by name: loose ".flat" files of
// the game folder's "Data\Flat" first in development mode, else the entries
// of "<code name>Flat.qpk" (archive 3). Names become keys without extension
// and in lower case; names from scripts and save images are joined inside
// the loose folder, so one that would leave it is looked for only in the
// archive.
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
    // Drops the archive factory and every cached animation.
    void Release();

    // The animation with one reference for the caller, or null. A file that
    // does not parse writes one debug line with the key and the reason.
    CFlatData* Load(const std::string& name);
    bool ExistsFlat(const std::string& name);
    // The animation's sound effect: "<key>.wav", then "<key>.ogg" in the
    // loose folder in development mode, else the archive's "<key>／効果音".
    bool LoadSoundEffect(const std::string& key, std::vector<std::uint8_t>& bytes);

    // Extension removed, ASCII letters lowered.
    static std::string MakeKey(const std::string& name);

    bool IsDevelopment() const { return m_development; }
    // The game folder's "Data\Flat"; empty before Init.
    const std::string& GetFlatFolder() const { return m_folder; }
    std::size_t GetCacheSize() const { return m_cache.size(); }

private:
    // The loose file "<folder>\<key><extension>" when it exists as a file.
    bool FindLooseFile(const std::string& key, const char* extension, std::string& path) const;
    // The archive entry's bytes; false without one.
    bool LoadArchiveEntry(const std::string& name, std::vector<std::uint8_t>& bytes) const;
    void PurgeCache();

    IQPKFactory* m_factory = nullptr;
    bool m_development = false;
    std::string m_folder;
    std::map<std::string, CFlatData*> m_cache;
};

}  // namespace partsengine
