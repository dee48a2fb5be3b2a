/*
 * Turns an activity name into bytes, from a loose file in development mode or from an entry of the
 * mounted archive. Init supplies the three things the other calls consult: the archive factory,
 * the development flag and the loose folder. Loose reads and writes both take their path from
 * LoosePath, so a name is checked before it reaches the disk. Load prefers the loose file and
 * falls back to the archive, while WriteFile has no archive route.
 */
#include "parts/activities/activity_engine.h"

#include "data_files/qpk/qpk_interface.h"
#include "parts/storage/game_archive.h"
#include "foundation/app.h"
#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/memory/i_memory.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"

namespace partsengine {

CActivityEngine::~CActivityEngine() {
    Release();
}

// Clearing the pointer makes a second call harmless, as when the destructor follows an explicit
// release. The flag and the folder keep their values.
void CActivityEngine::Release() {
    if (m_archive)
        m_archive->Release();
    m_archive = nullptr;
}

bool CActivityEngine::Init() {
    Release();
    CGameArchiveSetup setup;
    const bool ok = SetUpGameArchive(kActivityArchiveSlot, m_archiveSuffix.c_str(), "Data\\Activity", setup);
    // Taken over even when the set-up failed, so that Release can give back a factory obtained
    // before the failure.
    m_archive = setup.m_factory;
    m_development = setup.m_development;
    if (ok)
        m_looseFolder = setup.m_folder;
    return ok;
}

bool CActivityEngine::LoosePath(const std::string& fileName, bool lowerCase, std::string& path) const {
    // The given name is checked as well: dropping an extension can turn
    // "../x" into "." and hide the way out.
    std::string unused;
    if (fileName.empty() || !filesystem::JoinInsideFolder(m_looseFolder, fileName, unused)) {
        return false;
    }
    // The given extension is dropped and m_extension put in its place: "TITLE.dat" becomes
    // "title.pact" with lowerCase set, "TITLE.pact" without it.
    const std::string title = common::RemoveExtension(fileName);
    return !title.empty() && filesystem::JoinInsideFolder(
                                 m_looseFolder, (lowerCase ? common::ToLower(title) : title) + m_extension, path);
}

bool CActivityEngine::Load(std::vector<std::uint8_t>& bytes, const std::string& fileName) {
    bytes.clear();
    std::string path;
    if (m_development && LoosePath(fileName, true, path) && filesystem::FileExists(path) &&
        !filesystem::FolderExists(path)) {
        // Once a loose file is found its read decides the result; a failed read does not go on to
        // the archive.
        return filesystem::LoadFile(path, bytes);
    }
    if (!m_archive) {
        return false;
    }
    IQPKFile* archive = m_archive->Get(kActivityArchiveSlot);
    if (archive && archive->Exists(fileName.c_str())) {
        IMemory* entry = archive->Load(fileName.c_str());
        if (!entry) {
            return false;
        }
        // Copied before the release, because the buffer belongs to the entry.
        bytes.assign(entry->GetBuffer(), entry->GetBuffer() + entry->GetSize());
        entry->Release();
        return true;
    }
    common::DebugPrintf(common::SJ("アクティビティファイルが存在しません【%s】").c_str(), fileName.c_str());
    return false;
}

bool CActivityEngine::Exists(const std::string& fileName) {
    // Development mode answers from the loose folder alone, whereas Load would still try the
    // archive.
    if (m_development) {
        std::string path;
        return LoosePath(fileName, true, path) && filesystem::FileExists(path) &&
               !filesystem::FolderExists(path);
    }
    IQPKFile* archive = m_archive ? m_archive->Get(kActivityArchiveSlot) : nullptr;
    return archive && archive->Exists(fileName.c_str());
}

bool CActivityEngine::WriteFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    std::string path;
    if (!m_development || !LoosePath(fileName, false, path)) {
        return false;
    }
    return filesystem::SaveFile(bytes, path);
}

}  // namespace partsengine
