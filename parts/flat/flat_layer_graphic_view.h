#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parts/flat/flat_graphic_layer.h"
#include "parts/flat/flat_view_services.h"

namespace partsengine {

class CFlatData;
class CFlatEmitterView;
class CFlatKeyDataGraphicMatrix;
class CFlatLayerData;
class CFlatLayerView;
class CFlatSpriteView;

// One graphic layer: its image or stop-motion sprites, a nested timeline's
// layer view, or a particle emitter, drawn with the layer's key of
// the frame folded into the state handed down.
class CFlatLayerGraphicView : public IFlatGraphicLayer {
public:
    CFlatLayerGraphicView(const CFlatViewServices& services, int nesting);
    CFlatLayerGraphicView(const CFlatLayerGraphicView&) = delete;
    CFlatLayerGraphicView& operator=(const CFlatLayerGraphicView&) = delete;

    int AddRef() override { return ++m_refs; }
    int Release() override;
    CFlatKeyDataGraphic* GetKey(int frame) override;
    IFlatGraphicLayer* GetParent() override { return m_parent; }
    int GetFrame() override { return m_frame; }
    int GetStartFrame() override;
    int GetFrameCount() override;

    // Chooses the resource by the layer's resource name.
    void Bind(CFlatData* data, CFlatLayerData* layer);
    void Draw(int frame, bool shown, int alphaClipper, bool playSounds, bool advance,
              IFlatGraphicLayer* parent, const CFlatKeyDataGraphicMatrix* state);
    // Whether another advancing Draw of the frame without a state would
    // change nothing: the view was last drawn at that frame and its nested
    // view or emitter rests there too. An image layer positions nothing
    // without a state.
    bool IsResting(int frame, bool shown) const;
    // Asks the memory for what an image layer's Draw of the frame reads and
    // writes, one level of pointers a stage (0 to kPrefetchStages - 1: this
    // view; the key's slot and the sprite view; the key and the sprite list;
    // the sprite; the sprite's record), each stage reading only what the
    // ones before asked for. Changes nothing.
    static constexpr int kPrefetchStages = 5;
    void Prefetch(int frame, int stage) const;
    void ApplyImageProxy(const std::string& name);
    void ApplySoundProxy(const std::string& name);
    void AssignDepth(int& counter);
    bool HasContent() const;
    void CollectSpriteNumbers(std::vector<int>& numbers) const;
    bool HitTest(int x, int y, bool pixelTest) const;

    CFlatSpriteView* GetSpriteView() const { return m_spriteView; }
    CFlatLayerView* GetNestedView() const { return m_nestedView; }
    CFlatEmitterView* GetEmitterView() const { return m_emitterView; }

private:
    ~CFlatLayerGraphicView() override;
    void Clear();
    void ReleaseNested();
    void ReleaseEmitter();

    int m_refs = 1;
    CFlatViewServices m_services;
    int m_nesting;
    CFlatData* m_data = nullptr;
    CFlatLayerData* m_layer = nullptr;
    // The layer's keys (never changed once parsed), kept here so a draw
    // finds its key without reading the layer: none for other kinds.
    CFlatKeyDataGraphic* const* m_keys = nullptr;
    std::int64_t m_keyCount = 0;
    int m_keyStart = 0;
    CFlatSpriteView* m_spriteView = nullptr;
    CFlatLayerView* m_nestedView = nullptr;
    CFlatEmitterView* m_emitterView = nullptr;
    bool m_isImage = false;
    bool m_isNested = false;
    bool m_isEmitter = false;
    int m_frame = -1;
    IFlatGraphicLayer* m_parent = nullptr;
    // Whether the last draw found a key: a layer outside its span is not hit.
    bool m_keyed = false;
    // The first depth number given; a nested view rebuilt later takes it again.
    int m_depth = -1;
};

}  // namespace partsengine
