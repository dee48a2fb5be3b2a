#pragma once

#include "parts/sprites/target_sprite.h"

namespace partsengine {

class I3DPluginHost;

// Kind 21: a 1 x 1 engine sprite with a 3D draw plug-in bound to it, so the
// renderer draws the 3D scene in the sprite's place.
class C3DLayerSprite : public CTargetSprite {
public:
    // The 3D engine is reached through Get3DPluginHost() at each call.
    C3DLayerSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph);

    // Releases any plug-in, makes the 1 x 1 picture, makes a plug-in and binds it.
    bool CreatePlugin();
    // Unbinds and releases the plug-in (when bound), then drops the picture.
    bool ReleasePlugin();
    int GetPluginNumber() const { return m_plugin; }

    int GetKind() const override { return kSpriteKind3DLayer; }
    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    bool Save(fileimage::CFileImageMaker& writer) const override;
    bool Load(fileimage::CFileImageAnalyser& reader) override;

private:
    ~C3DLayerSprite() override;

    int m_plugin = -1;
};

}  // namespace partsengine
