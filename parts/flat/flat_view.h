#pragma once

#include <cstdint>
#include <string>

#include "parts/flat/flat_graphic_layer.h"
#include "parts/flat/flat_key_data_graphic.h"
#include "parts/flat/flat_view_services.h"
#include "parts/drawing/part_camera.h"

namespace partsengine {

class CFlatData;
class CFlatKeyDataGraphicMatrix;
class CFlatLayerView;

// Plays one Flat animation for a part sprite: turns elapsed time into frames
// at the animation's frame rate, keeps the part's transform and colours as
// the root key, and steps and draws the main timeline's layer view.
class CFlatView : public IFlatGraphicLayer {
public:
    // One update runs at most this many catch-up steps of the clock; the rest
    // are dropped. A seek's steps are not capped: those past the playhead's
    // rest are left out instead (CFlatLayerView::IsResting).
    static constexpr std::int64_t kMaxCatchUpSteps = 65536;

    // The projection of `services` is replaced by the view's own.
    CFlatView(const CFlatViewServices& services);
    CFlatView(const CFlatView&) = delete;
    CFlatView& operator=(const CFlatView&) = delete;

    int AddRef() override { return ++m_refs; }
    int Release() override;
    // The root key, refreshed from the fields; the frame is ignored.
    CFlatKeyDataGraphic* GetKey(int frame) override;
    IFlatGraphicLayer* GetParent() override { return nullptr; }
    int GetFrame() override { return 0; }
    int GetStartFrame() override { return 0; }
    int GetFrameCount() override { return 0; }

    // Nothing for null or the data already shown; otherwise the view starts
    // over on the data's main timeline.
    void SetFlatData(CFlatData* data);
    void Clear();
    // Adds truncate(milliseconds x speed) to the elapsed time, saturating; NaN adds nothing.
    void AddTime(int milliseconds, float speed);
    // The per-frame step: the frames due since the last update, catch-up
    // frames stepped without drawing.
    void Update();
    // Advances silently towards the end after a load (see the sprite's load).
    void SkipToEndOfSaved();
    bool HitTest(int x, int y, bool pixelTest);
    // The root layer view is bound again to the same timeline and the next
    // update steps onto its frame 0; the clock keeps running.
    void Restart();
    void AssignDepth(int& counter);

    // The frame index due at the elapsed time: floor(elapsed x rate / 1000),
    // the last index again at a rate of 0 or less.
    std::int64_t GetDueFrame() const;

    CFlatData* GetData() const { return m_data; }
    CFlatLayerView* GetRootLayerView() const { return m_root; }

    float m_x = 0.0f;
    float m_y = 0.0f;
    bool m_shown = true;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int m_clipX = 0;
    int m_clipY = 0;
    int m_clipWidth = 0;
    int m_clipHeight = 0;
    float m_rotationX = 0.0f;
    float m_rotationY = 0.0f;
    float m_rotationZ = 0.0f;
    int m_originX = 0;
    int m_originY = 0;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
    int m_multiplyRed = 255;
    int m_multiplyGreen = 255;
    int m_multiplyBlue = 255;
    int m_addRed = 0;
    int m_addGreen = 0;
    int m_addBlue = 0;
    int m_drawFilter = 0;
    int m_alpha = 255;
    int m_alphaClipper = -1;
    std::int64_t m_elapsed = 0;
    std::int64_t m_lastFrameIndex = 0;
    bool m_restart = true;
    // The script library's pause: only stops advancing.
    bool m_stopped = false;
    bool m_seekPending = false;
    int m_seekCount = 0;

private:
    ~CFlatView() override;
    void ResetFields();
    void RefreshKey();
    CFlatKeyDataGraphicMatrix MakeState();

    int m_refs = 1;
    std::string m_name;
    CFlatData* m_data = nullptr;
    CFlatViewServices m_services;
    CPartCamera m_projection{1024, 768};
    CFlatLayerView* m_root = nullptr;
    CFlatKeyDataGraphic* m_rootKey;
};

}  // namespace partsengine
