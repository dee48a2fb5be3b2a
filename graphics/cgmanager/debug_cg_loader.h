#pragma once

#include <map>
#include <string>

class IDecodeCG2;
class ISurfaceFactory;
class ISurface;

namespace cgmanager {

// The development "CG" folder of the game: loose pictures found by their name
// without extension, whatever sub-folder holds them. Files in "sp" folders are
// alpha planes of the picture of the same key one folder up.
class CDebugCGLoader {
public:
    CDebugCGLoader() = default;
    virtual ~CDebugCGLoader() = default;
    CDebugCGLoader(const CDebugCGLoader&) = delete;
    CDebugCGLoader& operator=(const CDebugCGLoader&) = delete;

    // Empties the map; when enabled scans folder (the "CG" folder's path).
    void Init(bool enabled, const std::string& folder);
    bool Knows(const std::string& name) const;
    // The decoded picture (merged with its alpha plane when one is there), one
    // reference for the caller, or null.
    ISurface* Load(const std::string& name, IDecodeCG2* decoder, ISurfaceFactory* factory) const;

private:
    void Scan(const std::string& folder);
    void Register(const std::string& path);

    bool m_enabled = false;
    std::map<std::string, std::string> m_files;
};

// The lower-case name without extension the loader files a picture under.
std::string DebugKey(const std::string& name);

}  // namespace cgmanager
