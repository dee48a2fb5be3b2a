#pragma once

#include <string>
#include <vector>

#include "parts/flat/flat_ref_counted.h"
#include "parts/flat/flat_view_services.h"

namespace partsengine {

class CFlatData;
class CFlatKeyDataGraphicMatrix;
class CFlatLayerGraphicView;
class CFlatLayerScriptView;
class CFlatLayerSoundView;
class CFlatTimeLineData;
class IFlatGraphicLayer;

// The playhead of one timeline and a view of each of its layers.
class CFlatLayerView : public CFlatRefCounted {
public:
    // Nested timelines deeper than this are not built, so every walk of the
    // layer tree ends even where the parse let a cycle through.
    static constexpr int kMaxNesting = 64;

    // `nesting` is 0 for the main timeline, one more for each level below.
    CFlatLayerView(const CFlatViewServices& services, int nesting = 0);

    // Clears the view and builds one view per graphic, sound and script
    // layer; nothing when either is null.
    void SetTimeLine(CFlatData* data, CFlatTimeLineData* timeLine);
    void Clear();
    // Advances one frame (or to a pending jump), runs its script keys, its
    // sound keys when asked, and draws with the state, or positions nothing
    // without one.
    void Step(bool shown, int alphaClipper, bool playSounds, IFlatGraphicLayer* parent,
              const CFlatKeyDataGraphicMatrix* state);
    // Whether another Step without a state would change nothing that can
    // be seen or heard: no jump pending, the playhead resting on the end
    // frame (or stopped by a script key), the script and sound keys there
    // already taken, and every graphic layer resting too (a nested timeline
    // at its own rest, an emitter with that frame processed).
    bool IsResting(bool shown) const;
    // Draws the current frame without advancing.
    void Redraw(bool shown, int alphaClipper, IFlatGraphicLayer* parent,
                const CFlatKeyDataGraphicMatrix* state);
    bool JumpToEnd();
    void SetFrame(int frame);
    void ApplyImageProxy(const std::string& name);
    void ApplySoundProxy(const std::string& name);
    // Gives each graphic layer, last to first, the next depth number.
    void AssignDepth(int& counter);
    bool HasContent() const;
    void CollectSpriteNumbers(std::vector<int>& numbers) const;
    bool HitTest(int x, int y, bool pixelTest) const;

    int GetCurrentFrame() const { return m_currentFrame; }
    // The timeline's end frame, -1 without one.
    int GetEndFrame() const;
    bool IsStopped() const { return m_stopped; }
    bool IsHeld() const { return m_hold; }
    int GetNesting() const { return m_nesting; }
    CFlatData* GetData() const { return m_data; }
    CFlatTimeLineData* GetTimeLine() const { return m_timeLine; }
    const std::vector<CFlatLayerGraphicView*>& GetGraphicViews() const { return m_graphicViews; }

private:
    ~CFlatLayerView() override;
    void RunScripts(int frame);
    void RunSounds(int frame, bool shown);
    bool Visit(int frame);
    // Draws the graphic layers of the frame, last layer first.
    void DrawLayers(int frame, bool shown, int alphaClipper, bool playSounds, bool advance,
                    IFlatGraphicLayer* parent, const CFlatKeyDataGraphicMatrix* state);

    CFlatViewServices m_services;
    int m_nesting;
    CFlatData* m_data = nullptr;
    CFlatTimeLineData* m_timeLine = nullptr;
    std::vector<CFlatLayerGraphicView*> m_graphicViews;
    std::vector<CFlatLayerScriptView*> m_scriptViews;
    std::vector<CFlatLayerSoundView*> m_soundViews;
    bool m_hold = true;
    int m_currentFrame = 0;
    bool m_stopped = false;
    int m_pendingJump = -1;
    // Frames visited by the running step; kept to spare an allocation a frame.
    std::vector<int> m_visited;
};

}  // namespace partsengine
