/*
 * Turns animation names into keys and loads each animation from a loose file or the archive,
 * together with its sound effect. The cache holds one reference to each entry and Load adds one
 * for the caller, so the reference count shows whether anyone outside still uses it. Init has to
 * run before loading, since it supplies the archive factory, the folder and the development flag.
 */
#include "parts/flat/flat_engine.h"

#include "data_files/qpk/qpk_interface.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/memory/i_memory.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "parts/flat/flat_data.h"
#include "parts/storage/game_archive.h"

namespace partsengine {

CFlatEngine::~CFlatEngine() {
    Release();
}

// Only the cache's own references go; an animation a caller still holds lives on.
void CFlatEngine::Release() {
    if (m_factory)
        m_factory->Release();
    m_factory = nullptr;
    for (auto& [key, data] : m_cache)
        data->Release();
    m_cache.clear();
}

bool CFlatEngine::Init() {
    Release();
    CGameArchiveSetup setup;
    const bool ok = SetUpGameArchive(kFlatArchiveSlot, "Flat.qpk", "Data\\Flat", setup);
    // Taken over even when the set-up failed, so that Release gives it back in either case.
    m_factory = setup.m_factory;
    m_development = setup.m_development;
    if (ok)
        m_folder = setup.m_folder;
    return ok;
}

std::string CFlatEngine::MakeKey(const std::string& name) {
    return common::ToLower(common::RemoveExtension(name));
}

bool CFlatEngine::FindLooseFile(const std::string& key, const char* extension, std::string& path) const {
    // The key is checked on its own too: "..\x" must not pass as a file name.
    std::string unused;
    if (m_folder.empty() || key.empty() || !filesystem::JoinInsideFolder(m_folder, key, unused) ||
        !filesystem::JoinInsideFolder(m_folder, key + extension, path)) {
        return false;
    }
    // A folder with a matching name does not count as a file.
    return filesystem::FileExists(path) && !filesystem::FolderExists(path);
}

bool CFlatEngine::LoadArchiveEntry(const std::string& name, std::vector<std::uint8_t>& bytes) const {
    IQPKFile* archive = m_factory ? m_factory->Get(kFlatArchiveSlot) : nullptr;
    if (!archive || !archive->Exists(name.c_str()))
        return false;
    IMemory* entry = archive->Load(name.c_str());
    if (!entry)
        return false;
    const std::uint8_t* buffer = entry->GetBuffer();
    // Copied before the entry, which owns the buffer, is released. A null buffer gives empty bytes
    // and still counts as success.
    bytes.assign(buffer, buffer ? buffer + entry->GetSize() : buffer);
    entry->Release();
    return true;
}

// A count of 1 means that only the cache holds the animation.
void CFlatEngine::PurgeCache() {
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->second->GetRefCount() == 1) {
            it->second->Release();
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
}

CFlatData* CFlatEngine::Load(const std::string& name) {
    const std::string key = MakeKey(name);
    // Purging before the lookup means that an animation nobody holds is read afresh, even when it
    // is the one asked for.
    PurgeCache();
    const auto cached = m_cache.find(key);
    if (cached != m_cache.end()) {
        cached->second->AddRef();
        return cached->second;
    }
    std::vector<std::uint8_t> bytes;
    std::string path;
    // A loose file that exists but cannot be read fails the load; the archive is not tried.
    if (m_development && FindLooseFile(key, ".flat", path)) {
        if (!filesystem::LoadFile(path, bytes))
            return nullptr;
    } else if (!LoadArchiveEntry(key, bytes)) {
        return nullptr;
    }
    auto* data = new CFlatData();
    if (!data->Parse(bytes.data(), static_cast<std::int64_t>(bytes.size()))) {
        common::DebugPrintf(common::SJ("フラットファイル【 %s 】の読み込みに失敗しました：%s").c_str(),
                            key.c_str(), data->GetError().c_str());
        data->Release();
        return nullptr;
    }
    std::vector<std::uint8_t> effect;
    // A missing sound is no error, but one that loads and is then refused by AddSound fails the
    // whole animation.
    if (LoadSoundEffect(key, effect) && !data->AddSound("", effect.data(), effect.size())) {
        common::DebugPrintf(common::SJ("フラットファイル【 %s 】の読み込みに失敗しました：%s").c_str(),
                            key.c_str(), "empty sound effect");
        data->Release();
        return nullptr;
    }
    m_cache.emplace(key, data);
    // The creation reference now belongs to the cache; this one is the caller's.
    data->AddRef();
    return data;
}

bool CFlatEngine::ExistsFlat(const std::string& name) {
    const std::string key = MakeKey(name);
    std::string path;
    if (m_development && FindLooseFile(key, ".flat", path))
        return true;
    IQPKFile* archive = m_factory ? m_factory->Get(kFlatArchiveSlot) : nullptr;
    return archive && archive->Exists(key.c_str());
}

bool CFlatEngine::LoadSoundEffect(const std::string& key, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::string path;
    if (m_development) {
        // A ".wav" hit skips the ".ogg" test, so path keeps the file that was found.
        if (FindLooseFile(key, ".wav", path) || FindLooseFile(key, ".ogg", path))
            return filesystem::LoadFile(path, bytes);
    }
    return LoadArchiveEntry(key + common::SJ("／効果音"), bytes);
}

}  // namespace partsengine
