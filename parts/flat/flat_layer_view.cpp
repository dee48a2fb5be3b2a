/*
 * Moves the playhead of a timeline and passes each frame to the layer views. Step picks the frame,
 * runs the script keys, which may set m_pendingJump or m_stopped, and repeats while a jump is
 * pending; sounds and graphics follow only for the frame finally reached. Redraw does much the
 * same without advancing, and IsResting tells whether a further step would matter. SetTimeLine has
 * to bind data first: until then stepping, redrawing and seeking return without effect.
 */
#include "parts/flat/flat_layer_view.h"

#include <algorithm>

#include "parts/flat/flat_data.h"
#include "parts/flat/flat_key_data_script.h"
#include "parts/flat/flat_layer_data.h"
#include "parts/flat/flat_layer_graphic_view.h"
#include "parts/flat/flat_layer_script_view.h"
#include "parts/flat/flat_layer_sound_view.h"
#include "parts/flat/flat_time_line_data.h"

namespace partsengine {

CFlatLayerView::CFlatLayerView(const CFlatViewServices& services, int nesting)
    : m_services(services), m_nesting(nesting) {}

CFlatLayerView::~CFlatLayerView() {
    Clear();
}

void CFlatLayerView::Clear() {
    for (CFlatLayerGraphicView* view : m_graphicViews)
        view->Release();
    for (CFlatLayerScriptView* view : m_scriptViews)
        view->Release();
    for (CFlatLayerSoundView* view : m_soundViews)
        view->Release();
    m_graphicViews.clear();
    m_scriptViews.clear();
    m_soundViews.clear();
    if (m_timeLine) {
        m_timeLine->Release();
        m_timeLine = nullptr;
    }
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
    // Held at frame 0, so the first Step after binding shows frame 0 instead of moving straight on
    // to frame 1.
    m_hold = true;
    m_currentFrame = 0;
    m_stopped = false;
    m_pendingJump = -1;
}

void CFlatLayerView::SetTimeLine(CFlatData* data, CFlatTimeLineData* timeLine) {
    if (!data || !timeLine)
        return;
    // Taken before clearing: the view may be rebound to what it holds.
    data->AddRef();
    timeLine->AddRef();
    // Clear also resets the playhead, so rebinding starts the timeline from its beginning.
    Clear();
    m_data = data;
    m_timeLine = timeLine;
    for (CFlatLayerData* layer : timeLine->GetLayers()) {
        switch (layer->m_kind) {
            case CFlatLayerData::kKindGraphic: {
                auto* view = new CFlatLayerGraphicView(m_services, m_nesting);
                view->Bind(data, layer);
                m_graphicViews.push_back(view);
                break;
            }
            case CFlatLayerData::kKindSound:
                m_soundViews.push_back(
                    new CFlatLayerSoundView(data, layer, m_services.m_proxy, m_services.m_soundManager));
                break;
            case CFlatLayerData::kKindScript:
                m_scriptViews.push_back(new CFlatLayerScriptView(data, layer));
                break;
            default:
                break;
        }
    }
}

int CFlatLayerView::GetEndFrame() const {
    return m_timeLine ? m_timeLine->GetEndFrame() : -1;
}

bool CFlatLayerView::Visit(int frame) {
    // Frames are recorded as requested, before Step clamps them, so two different targets past the
    // end count as different frames. The list stays as short as the chain of jumps, which keeps a
    // linear search cheap.
    if (std::find(m_visited.begin(), m_visited.end(), frame) != m_visited.end())
        return false;
    m_visited.push_back(frame);
    return true;
}

void CFlatLayerView::RunScripts(int frame) {
    if (m_stopped)
        return;
    // The stop flag is tested only on entry, so a stop key in one layer does not keep the
    // remaining layers from running theirs. Within a key a jump takes precedence over a stop, and
    // among layers the last jump found wins.
    for (CFlatLayerScriptView* view : m_scriptViews) {
        const CFlatKeyDataScript* key = view->Arrive(frame);
        if (!key)
            continue;
        if (key->m_jumpTarget != -1)
            m_pendingJump = key->m_jumpTarget;
        else if (key->m_stop == 1)
            m_stopped = true;
    }
}

void CFlatLayerView::RunSounds(int frame, bool shown) {
    // Scripts run before sounds, so a stop key reached on this frame holds back the frame's sound
    // keys too.
    if (m_stopped)
        return;
    for (CFlatLayerSoundView* view : m_soundViews)
        view->Arrive(frame, shown);
}

void CFlatLayerView::Step(bool shown, int alphaClipper, bool playSounds, IFlatGraphicLayer* parent,
                          const CFlatKeyDataGraphicMatrix* state) {
    if (!m_data || !m_timeLine)
        return;
    m_visited.clear();
    const int last = std::max(GetEndFrame(), 0);
    int frame = 0;
    do {
        // A held or stopped playhead repeats its frame; otherwise it moves on by one. With an end
        // frame of 9, a step from 9 asks for 10 and is clamped back to 9, where the script views
        // do not return their current key again. A pending jump overrides all of this, even a
        // stop.
        frame = m_hold || m_stopped ? m_currentFrame : m_currentFrame + 1;
        if (m_pendingJump != -1) {
            frame = m_pendingJump;
            m_pendingJump = -1;
        }
        // A cycle of jumps ends the step at the first repeated frame.
        if (!Visit(frame))
            return;
        m_hold = false;
        frame = std::clamp(frame, 0, last);
        m_currentFrame = frame;
        RunScripts(frame);
    } while (m_pendingJump != -1);
    if (playSounds)
        RunSounds(frame, shown);
    DrawLayers(frame, shown, alphaClipper, playSounds, true, parent, state);
}

bool CFlatLayerView::IsResting(bool shown) const {
    if (!m_data || !m_timeLine)
        return true;
    if (m_pendingJump != -1)
        return false;
    // A step moves the playhead on unless it stands on the end frame (or a
    // script key stopped it); hold only repeats the frame once.
    if (!m_stopped && m_currentFrame != std::max(GetEndFrame(), 0))
        return false;
    // When stopped, RunScripts and RunSounds return at once, so keys not yet taken cannot fire and
    // need no check.
    if (!m_stopped) {
        for (const CFlatLayerScriptView* view : m_scriptViews)
            if (!view->IsSettledAt(m_currentFrame))
                return false;
        for (const CFlatLayerSoundView* view : m_soundViews)
            if (!view->IsSettledAt(m_currentFrame))
                return false;
    }
    return std::all_of(m_graphicViews.begin(), m_graphicViews.end(), [&](const CFlatLayerGraphicView* view) {
        return view->IsResting(m_currentFrame, shown);
    });
}

void CFlatLayerView::Redraw(bool shown, int alphaClipper, IFlatGraphicLayer* parent,
                            const CFlatKeyDataGraphicMatrix* state) {
    if (!m_data || !m_timeLine)
        return;
    m_visited.clear();
    for (;;) {
        // Jumps are followed here through a local frame only: m_currentFrame keeps its value, so a
        // later Step counts on from the old position.
        int frame = m_currentFrame;
        if (m_pendingJump != -1) {
            frame = m_pendingJump;
            m_pendingJump = -1;
        }
        if (!Visit(frame))
            return;
        RunScripts(frame);
        if (m_pendingJump != -1)
            continue;
        RunSounds(frame, shown);
        // Advance and playSounds are both false for the graphic layers, although this timeline's
        // own sound keys have just been run.
        DrawLayers(frame, shown, alphaClipper, false, false, parent, state);
        return;
    }
}

void CFlatLayerView::DrawLayers(int frame, bool shown, int alphaClipper, bool playSounds, bool advance,
                                IFlatGraphicLayer* parent, const CFlatKeyDataGraphicMatrix* state) {
    // A drawn frame of many layers would wait on each layer's scattered
    // objects (view, key, sprite, sprite record) in turn. The layers go in
    // batches instead: the memory is asked for the objects of a whole batch,
    // one level of pointers at a time so the waits overlap, then the batch is
    // folded and drawn from the cache.
    constexpr std::size_t kBatch = 16;
    const std::size_t count = m_graphicViews.size();
    for (std::size_t done = 0; done < count; done += kBatch) {
        const std::size_t end = std::min(count, done + kBatch);
        // Prefetching is skipped without a state, since nothing is positioned then. The index runs
        // from the back: with 20 layers the first batch covers 19 down to 4 and the second 3 down
        // to 0, and both loops must use the same mapping.
        for (int stage = 0; state && stage < CFlatLayerGraphicView::kPrefetchStages; ++stage) {
            for (std::size_t i = done; i < end; ++i)
                m_graphicViews[count - 1 - i]->Prefetch(frame, stage);
        }
        for (std::size_t i = done; i < end; ++i)
            m_graphicViews[count - 1 - i]->Draw(frame, shown, alphaClipper, playSounds, advance, parent, state);
    }
}

bool CFlatLayerView::JumpToEnd() {
    if (!m_data || !m_timeLine)
        return false;
    // An end frame of -1 becomes 0. The hold makes the next Step process the end frame itself, and
    // clearing the stop lets its keys run.
    m_currentFrame = std::max(GetEndFrame(), 0);
    m_hold = true;
    m_stopped = false;
    return true;
}

void CFlatLayerView::SetFrame(int frame) {
    if (!m_data || !m_timeLine)
        return;
    // The lower bound is applied last so that an end frame of -1 still gives 0: for frame 5, min
    // gives -1 and max then gives 0.
    m_currentFrame = std::max(std::min(frame, GetEndFrame()), 0);
    m_hold = true;
    m_stopped = false;
}

void CFlatLayerView::ApplyImageProxy(const std::string& name) {
    for (CFlatLayerGraphicView* view : m_graphicViews)
        view->ApplyImageProxy(name);
}

void CFlatLayerView::ApplySoundProxy(const std::string& name) {
    for (CFlatLayerGraphicView* view : m_graphicViews)
        view->ApplySoundProxy(name);
    // ApplyProxy takes no name and rebuilds the sound each time, so only the layers that use this
    // resource are rebound; the graphic views receive the name and filter for themselves.
    for (CFlatLayerSoundView* view : m_soundViews) {
        if (view->GetResourceName() == name)
            view->ApplyProxy();
    }
}

void CFlatLayerView::AssignDepth(int& counter) {
    // The same back-to-front order as DrawLayers, with one counter passed by reference through the
    // layers so that numbering runs on from one to the next.
    for (auto it = m_graphicViews.rbegin(); it != m_graphicViews.rend(); ++it)
        (*it)->AssignDepth(counter);
}

bool CFlatLayerView::HasContent() const {
    return std::any_of(m_graphicViews.begin(), m_graphicViews.end(),
                       [](const CFlatLayerGraphicView* view) { return view->HasContent(); });
}

void CFlatLayerView::CollectSpriteNumbers(std::vector<int>& numbers) const {
    for (const CFlatLayerGraphicView* view : m_graphicViews)
        view->CollectSpriteNumbers(numbers);
}

bool CFlatLayerView::HitTest(int x, int y, bool pixelTest) const {
    return std::any_of(m_graphicViews.begin(), m_graphicViews.end(),
                       [&](const CFlatLayerGraphicView* view) { return view->HitTest(x, y, pixelTest); });
}

}  // namespace partsengine
