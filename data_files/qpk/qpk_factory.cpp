/*
 * Keeps one process-wide factory in g_factory and, inside it, a map from ids to archive objects.
 * Create has to run before a script call can find the factory. Get then makes an archive object
 * the first time its id is used, Open loads an archive into it, and the factory releases them all
 * when it is destroyed.
 */
#include "data_files/qpk/qpk_factory.h"

#include <new>
#include <string>

#include "data_files/qpk/qpk_names.h"
#include "foundation/files/file_functions.h"

namespace qpkfactory {

namespace {
CQPKFactory* g_factory = nullptr;
}  // namespace

CQPKFactory::~CQPKFactory() {
    for (auto& [id, file] : m_files)
        file->Release();
}

int CQPKFactory::AddRef() {
    return m_refs.Increment();
}

int CQPKFactory::Release() {
    int count = m_refs.Decrement();
    if (count <= 0) {
        // Clears the pointer only if it still names this object, so a newer factory stays
        // registered.
        if (g_factory == this)
            g_factory = nullptr;
        delete this;
        return 0;
    }
    return count;
}

bool CQPKFactory::Exists(const char* name) {
    if (name == nullptr)
        return false;
    std::string path;
    if (!MakeArchivePath(name, path))
        return false;
    return filesystem::FileExists(path);
}

bool CQPKFactory::Open(int id, const char* name) {
    CQPKFile* file = Get(id);
    if (file == nullptr || name == nullptr)
        return false;
    return file->OpenArchive(name);
}

CQPKFile* CQPKFactory::Get(int id) {
    auto it = m_files.find(id);
    if (it != m_files.end())
        return it->second;
    CQPKFile* file = new (std::nothrow) CQPKFile();
    if (file == nullptr)
        return nullptr;
    // The map holds the object from here on; the destructor releases it.
    m_files.emplace(id, file);
    return file;
}

bool CQPKFactory::IsAllRebuilt() const {
    for (const auto& [id, file] : m_files) {
        if (!file->IsRebuilt())
            return false;
    }
    return true;
}

bool Create() {
    if (g_factory != nullptr) {
        CQPKFactory* old = g_factory;
        g_factory = nullptr;
        CQPKFactory::Delete(old);
    }
    g_factory = new (std::nothrow) CQPKFactory();
    return true;
}

void Destroy() {
    if (g_factory == nullptr)
        return;
    CQPKFactory* factory = g_factory;
    // Cleared first, so GetFactory already answers null during the release.
    g_factory = nullptr;
    factory->Release();
}

CQPKFactory* GetFactory() {
    return g_factory;
}

IQPKFactory* QueryInterface(const GUID& id) {
    if (!common::GUIDEquals(id, kIID_IQPKFactory))
        return nullptr;
    return g_factory;
}

bool IsAllRebuilt() {
    // No factory counts as rebuilt, just as an empty map does.
    return g_factory == nullptr || g_factory->IsAllRebuilt();
}

}  // namespace qpkfactory
