// DrawPlugin.so: a draw plug-in that records the interfaces it is handed.
// The test reads the record through DrawPluginRecord and DrawPluginReleases.

#include <cstring>
#include <vector>

#include "foundation/contracts/guid.h"
#include "graphics/drawpluginmanager/app.h"

namespace {

// Holds the id by value but the object as a bare pointer. No reference is taken, so a pointer read
// back later is only good while the host keeps that object alive.
struct Registration {
    GUID id;
    IInterface* object;
};

std::vector<Registration> g_registered;
int g_releases = 0;
GUID g_askedFor{};

class CDrawPlugin : public drawpluginmanager::IDrawPlugin {
public:
    int AddRef() override { return 1; }
    // The plug-in is a static object, so a release destroys nothing and is just counted.
    int Release() override {
        ++g_releases;
        return 0;
    }
    void RegisterInterface(const GUID& id, IInterface* object) override {
        g_registered.push_back({id, object});
    }
};

CDrawPlugin g_plugin;

}  // namespace

extern "C" __attribute__((visibility("default"))) drawpluginmanager::IDrawPlugin* CreateInterface(
    const GUID* id) {
    if (id != nullptr)
        g_askedFor = *id;
    // A new request empties the registrations but leaves g_releases running, so a test that asks
    // twice has to compare release counts before and after. A null id leaves the previously asked
    // id in place.
    g_registered.clear();
    return &g_plugin;
}

// The index-th registration (false past the end).
extern "C" __attribute__((visibility("default"))) bool DrawPluginRecord(int index, GUID* id,
                                                                        IInterface** object) {
    if (index < 0 || static_cast<std::size_t>(index) >= g_registered.size())
        return false;
    *id = g_registered[index].id;
    *object = g_registered[index].object;
    return true;
}

extern "C" __attribute__((visibility("default"))) int DrawPluginReleases() {
    return g_releases;
}

extern "C" __attribute__((visibility("default"))) void DrawPluginAskedFor(GUID* id) {
    *id = g_askedFor;
}
