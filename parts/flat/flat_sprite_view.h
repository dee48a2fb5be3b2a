#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parts/flat/flat_ref_counted.h"

namespace partsengine {

class CFlatData;
class CFlatKeyDataGraphicMatrix;
class CFlatProxyData;
class CPixelLibrary;
class CLLSprite;
class CPartCamera;
class CSpriteEngineWrapper;
class CSurfaceSource;

// The low-level sprites of one image, or of the images of one stop-motion
// sequence, and the choice of the one a frame shows.
class CFlatSpriteView : public CFlatRefCounted {
public:
    static constexpr int kModeOnce = 0;
    static constexpr int kModeLoop = 1;
    static constexpr int kModePingPong = 2;
    static constexpr int kModeSingle = 3;

    // The services and the projection are borrowed; so is the proxy data,
    // which may be null.
    CFlatSpriteView(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph,
                    const CPartCamera* projection, CFlatProxyData* proxy);

    // Mode 3: one sprite of the named image. Other modes: the named image,
    // then "<base>_01.<ext>", "<base>_02.<ext>", ... up to the first missing
    // one; nothing when frames per image is below 1. Each image is looked
    // for among the substitutes first, then in the Flat data.
    void Build(int playMode, CFlatData* data, const std::string& name, int framesPerImage);
    // Shows the sprite of the frame with the state's transform, colours,
    // alpha, filter, clip and flips; hides the others.
    void Draw(int frame, bool shown, int alphaClipper, const CFlatKeyDataGraphicMatrix& state);
    // Asks the memory for what Draw of the frame reads and writes, one
    // level of pointers a stage (0: this view; 1: its sprite list and
    // sizes; 2: the frame's sprite; 3: that sprite's record), each stage
    // reading only what the one before asked for. Changes nothing.
    void Prefetch(int frame, int stage) const;
    void HideAll();
    // Null without data or sprites. A stored mode other than 0, 1 and 2
    // shows the first image.
    CLLSprite* GetSpriteForFrame(int frame) const;
    // Gives each sprite named so the image now found under the name.
    void ApplyImageProxy(const std::string& name);
    void CollectSpriteNumbers(std::vector<int>& numbers) const;
    void SetDepth(int depth);

    int GetSpriteCount() const { return static_cast<int>(m_sprites.size()); }
    int GetLastFrame() const { return m_lastFrame; }

private:
    ~CFlatSpriteView() override;
    void Clear();
    // The surface of the name: the substitute, else the animation's image.
    bool AddSprite(const std::string& name);
    // Gives sprite i the surface of its name and keeps the surface's size.
    void Bind(std::size_t i);
    // The index of the sprite a frame shows; m_sprites holds at least one.
    std::size_t GetIndexForFrame(int frame) const;

    CSpriteEngineWrapper* m_engine;
    CSurfaceSource* m_factory;
    CPixelLibrary* m_graph;
    const CPartCamera* m_projection;
    CFlatData* m_data = nullptr;
    CFlatProxyData* m_proxy;
    std::vector<std::unique_ptr<CLLSprite>> m_sprites;
    std::vector<std::string> m_names;
    // The size of each sprite's surface (0 x 0 without one), kept at binding
    // so a draw need not ask the sprite engine for the surface.
    struct Size {
        int width = 0;
        int height = 0;
    };
    std::vector<Size> m_sizes;
    int m_framesPerImage = 1;
    int m_lastFrame = 0;
    int m_playMode = kModeSingle;
};

}  // namespace partsengine
