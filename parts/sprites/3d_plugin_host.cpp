#include "parts/sprites/3d_plugin_host.h"

namespace partsengine {

namespace {

// No 3D engine in this build: no plug-in can be made, none exists.
class CNo3DEngine : public I3DPluginHost {
public:
    int CreatePlugin() override { return -1; }
    bool BindPlugin(int, int) override { return false; }
    bool UnbindPlugin(int) override { return false; }
    bool ReleasePlugin(int) override { return false; }
    bool SaveState(int, fileimage::CFileImageMaker&) override { return false; }
    bool LoadState(int, fileimage::CFileImageAnalyser&) override { return false; }
};

CNo3DEngine g_no3DEngine;
I3DPluginHost* g_host = nullptr;

}  // namespace

I3DPluginHost* Get3DPluginHost() {
    return g_host ? g_host : &g_no3DEngine;
}

void Set3DPluginHost(I3DPluginHost* host) {
    g_host = host;
}

}  // namespace partsengine
