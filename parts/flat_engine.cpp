/*
 * Fetches the archive factory and loose folder through the shared archive set-up; Init drops the
 * old factory first, so it can be repeated, and a failure keeps the previous folder.
 */
#include "parts/flat_engine.h"

#include "data_files/qpk/qpk_interface.h"
#include "parts/game_archive.h"

namespace partsengine {

CFlatEngine::~CFlatEngine() {
    Release();
}

void CFlatEngine::Release() {
    if (m_factory)
        m_factory->Release();
    m_factory = nullptr;
}

bool CFlatEngine::Init() {
    Release();
    CGameArchiveSetup setup;
    const bool ok = SetUpGameArchive(kFlatArchiveSlot, "Flat.qpk", "Data\\Flat", setup);
    m_factory = setup.m_factory;
    m_development = setup.m_development;
    if (ok)
        m_folder = setup.m_folder;
    return ok;
}

}  // namespace partsengine
