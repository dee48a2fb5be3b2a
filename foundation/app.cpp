/*
 * Keeps one process-wide map from interface id to untyped pointer behind free functions, which
 * answer false or null while no registry exists.
 */
#include "foundation/app.h"

#include <memory>

namespace mainsystem {

namespace {
std::unique_ptr<CApp> g_app;
}  // namespace

CApp::~CApp() {
    m_objects.clear();
}

void CApp::Register(const GUID& id, void* object) {
    m_objects[id] = object;
}

void* CApp::Find(const GUID& id) const {
    auto found = m_objects.find(id);
    return found == m_objects.end() ? nullptr : found->second;
}

bool Create() {
    // Without this reset the new registry would be built while the old one still lived.
    g_app.reset();
    g_app = std::make_unique<CApp>();
    return true;
}

void Destroy() {
    g_app.reset();
}

bool Register(const GUID& id, void* object) {
    if (!g_app)
        return false;
    g_app->Register(id, object);
    return true;
}

bool Register(IMainSystem* mainSystem) {
    // The pointer goes in as exactly IMainSystem*, matching the cast back in GetMainSystem; a
    // derived pointer could hold another address.
    return Register(kIID_IMainSystem, static_cast<void*>(mainSystem));
}

void* Find(const GUID& id) {
    return g_app ? g_app->Find(id) : nullptr;
}

IMainSystem* GetMainSystem() {
    if (!g_app)
        return nullptr;
    return static_cast<IMainSystem*>(g_app->Find(kIID_IMainSystem));
}

}  // namespace mainsystem
