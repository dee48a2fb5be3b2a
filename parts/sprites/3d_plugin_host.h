#pragma once

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

// What a 3D-layer part sprite uses of the 3D engine: its draw plug-ins, by
// number. The 3D engine answers through this; until one is registered, the
// host in place makes no plug-in (CreatePlugin answers -1) and knows none.
class I3DPluginHost {
public:
    // A new plug-in's number, -1 on any failure.
    virtual int CreatePlugin() = 0;
    // Detaches the plug-in from its sprite and binds it to the engine sprite.
    virtual bool BindPlugin(int plugin, int spriteNumber) = 0;
    virtual bool UnbindPlugin(int plugin) = 0;
    // True for an empty slot; false for a number outside the table.
    virtual bool ReleasePlugin(int plugin) = 0;
    // The 3D state of the plug-in's engine, in the 3D engine's own format.
    virtual bool SaveState(int plugin, fileimage::CFileImageMaker& writer) = 0;
    virtual bool LoadState(int plugin, fileimage::CFileImageAnalyser& reader) = 0;
    // The screen area the plug-in's scene fills: x, y, width, height. Only
    // read (the parts inspector shows a layer's size by it); false when the
    // plug-in is unknown, and a host without scenes knows none.
    virtual bool GetViewport(int /*plugin*/, int /*viewport*/[4]) { return false; }

protected:
    virtual ~I3DPluginHost() = default;
};

// The host 3D layers talk to: the registered one, else the host without a
// 3D engine. Never null.
I3DPluginHost* Get3DPluginHost();
// Borrowed; null goes back to the host without a 3D engine.
void Set3DPluginHost(I3DPluginHost* host);

}  // namespace partsengine
