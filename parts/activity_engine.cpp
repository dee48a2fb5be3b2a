/*
 * Mounts the activity archive and holds its factory until the next Init or destruction, whichever
 * comes first; a repeated Init therefore gives back the earlier factory before taking another.
 */
#include "parts/activity_engine.h"

#include "data_files/qpk/qpk_interface.h"
#include "parts/game_archive.h"

namespace partsengine {

CActivityEngine::~CActivityEngine() {
    ReleaseArchive();
}

void CActivityEngine::ReleaseArchive() {
    if (m_archive)
        m_archive->Release();
    m_archive = nullptr;
}

bool CActivityEngine::Init() {
    ReleaseArchive();
    CGameArchiveSetup setup;
    const bool ok = SetUpGameArchive(kActivityArchiveSlot, m_archiveSuffix.c_str(), "Data\\Activity", setup);
    // Kept even on failure, so ReleaseArchive can return it.
    m_archive = setup.m_factory;
    m_development = setup.m_development;
    if (ok)
        m_looseFolder = setup.m_folder;
    return ok;
}

}  // namespace partsengine
