#pragma once

#include <map>
#include <string>

#include "engine3d/resources/qdr_data.h"
#include "foundation/threads/critical_section.h"
#include "foundation/memory/i_memory.h"

namespace sealengine {

// Reads the entry table of the 3D data archive ("Data\3DData.red") once and
// hands out entry bodies by name, each as a new memory block. Names compare
// without ASCII case. The file is opened anew for every body read. Lookups
// may come from any thread and are serialised; Open and Clear run only at
// start-up and tear-down.
//
// File: "QDR\0", version (0 to 2), count, then per entry offset, size, kind
// (u32 each), the name up to a NUL and, from version 2, a link name up to a
// NUL; names are scrambled with kQDRNameKey from version 1. A compressed body
// is "ZLB\0", version 0, unpacked size, packed size, then one zlib stream.
class CQDRLoader {
public:
    CQDRLoader();
    virtual ~CQDRLoader();
    CQDRLoader(const CQDRLoader&) = delete;
    CQDRLoader& operator=(const CQDRLoader&) = delete;

    // Reads the table. On false the entries read so far stay but no body can
    // be read. Each refusal writes one debug line naming the file and why.
    bool Open(const std::string& path);
    void Clear();

    // A link counts even when its target is missing.
    bool HasEntry(const std::string& name);
    // A new block with one reference for the caller, or null: no such entry
    // (or link target), an unreadable kind, or a damaged body (debug line).
    IMemory* Get(const std::string& name);
    bool IsLink(const std::string& name);
    // As stored (not lower-cased); empty for a missing entry.
    std::string GetLinkName(const std::string& name);

    // The inverse of the name transform, up to the first NUL.
    static std::string DecodeName(const std::string& stored);

private:
    IMemory* ReadCompressed(const std::string& name, const CQDRData& entry);
    IMemory* ReadStored(const std::string& name, const CQDRData& entry);

    thread::CCriticalSection m_section;
    std::string m_path;
    std::map<std::string, CQDRData> m_entries;
};

}  // namespace sealengine
