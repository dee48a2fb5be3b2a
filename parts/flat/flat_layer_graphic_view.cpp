/*
 * Draws one graphic layer by looking up its key for the frame and passing the work to a sprite
 * view, a nested layer view or an emitter view. Bind must come first: it takes references to the
 * data and layer, caches the key array and settles which of the three applies. It builds sprite
 * views at once, while Draw creates the other two when a key is present and drops them when there
 * is none. Draw also records the frame, the parent and whether a key was found, for later calls
 * such as IsResting and HitTest.
 */
#include "parts/flat/flat_layer_graphic_view.h"

#include "parts/flat/flat_data.h"
#include "parts/flat/flat_emitter_view.h"
#include "parts/flat/flat_key_data_graphic.h"
#include "parts/flat/flat_key_data_graphic_matrix.h"
#include "parts/flat/flat_layer_data.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/flat/flat_prefetch.h"
#include "parts/flat/flat_sprite_view.h"
#include "parts/flat/flat_stop_motion_data.h"
#include "parts/flat/flat_time_line_data.h"
#include "parts/drawing/ll_sprite.h"

namespace partsengine {

CFlatLayerGraphicView::CFlatLayerGraphicView(const CFlatViewServices& services, int nesting)
    : m_services(services), m_nesting(nesting) {}

CFlatLayerGraphicView::~CFlatLayerGraphicView() {
    Clear();
}

// The count starts at 1, so the creator holds a reference without AddRef. The result is kept in a
// local because members are gone after the delete.
int CFlatLayerGraphicView::Release() {
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

void CFlatLayerGraphicView::Clear() {
    if (m_spriteView) {
        m_spriteView->Release();
        m_spriteView = nullptr;
    }
    ReleaseNested();
    ReleaseEmitter();
    if (m_layer) {
        m_layer->Release();
        m_layer = nullptr;
    }
    m_keys = nullptr;
    m_keyCount = 0;
    m_keyStart = 0;
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
    m_isImage = m_isNested = m_isEmitter = false;
    m_frame = -1;
    m_parent = nullptr;
    m_keyed = false;
}

void CFlatLayerGraphicView::ReleaseEmitter() {
    if (m_emitterView) {
        m_emitterView->HideAll();
        m_emitterView->Release();
        m_emitterView = nullptr;
    }
}

void CFlatLayerGraphicView::ReleaseNested() {
    if (m_nestedView) {
        m_nestedView->Release();
        m_nestedView = nullptr;
    }
}

CFlatKeyDataGraphic* CFlatLayerGraphicView::GetKey(int frame) {
    const std::int64_t index = std::int64_t{frame} - m_keyStart;
    if (index < 0 || index >= m_keyCount)
        return nullptr;
    return m_keys[index];
}

int CFlatLayerGraphicView::GetStartFrame() {
    return m_layer ? m_layer->m_startFrame : 0;
}

int CFlatLayerGraphicView::GetFrameCount() {
    return m_layer ? m_layer->m_frameCount : 0;
}

void CFlatLayerGraphicView::Bind(CFlatData* data, CFlatLayerData* layer) {
    Clear();
    if (!data || !layer)
        return;
    data->AddRef();
    layer->AddRef();
    m_data = data;
    m_layer = layer;
    if (layer->m_kind == CFlatLayerData::kKindGraphic) {
        // A raw pointer into the layer's vector, valid as long as the layer reference is held and
        // its keys stay unchanged. For other kinds the count stays 0, so every draw finds no key.
        m_keys = layer->m_graphicKeys.data();
        m_keyCount = static_cast<std::int64_t>(layer->m_graphicKeys.size());
        m_keyStart = layer->m_startFrame;
    }
    const std::string& name = layer->m_resourceName;
    // The order decides when a name is shared: image, then stop motion, then timeline, then
    // emitter. A name found nowhere leaves all three flags false, and Draw shows nothing for it.
    if (data->HasImage(name)) {
        m_spriteView = new CFlatSpriteView(m_services.m_engine, m_services.m_factory, m_services.m_graph,
                                           m_services.m_projection, m_services.m_proxy);
        m_spriteView->Build(CFlatSpriteView::kModeSingle, data, name, 1);
        m_isImage = true;
    } else if (CFlatStopMotionData* motion = data->GetStopMotion(name)) {
        m_spriteView = new CFlatSpriteView(m_services.m_engine, m_services.m_factory, m_services.m_graph,
                                           m_services.m_projection, m_services.m_proxy);
        m_spriteView->Build(motion->m_playMode, data, motion->m_imageName, motion->m_framesPerImage);
        m_isImage = true;
    } else if (data->HasTimeLine(name)) {
        m_isNested = true;
    } else if (data->HasEmitter(name)) {
        m_isEmitter = true;
    }
}

// A null state means nothing is positioned: an image is skipped, a nested view still steps or
// redraws, and an emitter is told by a flag.
void CFlatLayerGraphicView::Draw(int frame, bool shown, int alphaClipper, bool playSounds, bool advance,
                                 IFlatGraphicLayer* parent, const CFlatKeyDataGraphicMatrix* state) {
    if (!m_data || !m_layer)
        return;
    // Not reference-counted: the parent has to outlive its use through GetParent.
    m_parent = parent;
    m_frame = frame;
    CFlatKeyDataGraphic* key = GetKey(frame);
    m_keyed = key != nullptr;
    if (!key) {
        if (m_spriteView)
            m_spriteView->HideAll();
        // Rebuilt from its frame 0 when the span comes back; an emitter
        // starts again with an empty history.
        ReleaseNested();
        ReleaseEmitter();
        return;
    }
    if (m_isEmitter) {
        if (!m_emitterView) {
            m_emitterView = new CFlatEmitterView(m_services);
            m_emitterView->Bind(m_data, m_data->GetEmitter(m_layer->m_resourceName));
            if (m_depth >= 0)
                m_emitterView->SetDepth(m_depth);
        }
        // The emitter receives this view itself, through which it can ask for keys, span and
        // parents.
        m_emitterView->Update(frame, this, shown, alphaClipper, state != nullptr);
        return;
    }
    if (m_isImage) {
        if (state && m_spriteView) {
            // Combine writes into its state and the one handed in is const, so a copy is folded.
            CFlatKeyDataGraphicMatrix folded = *state;
            CFlatKeyDataGraphicMatrix::Combine(folded, *key);
            // Sprite frames count from the span's start: frame 15 of a span from 10 is passed on
            // as 5.
            m_spriteView->Draw(frame - m_keyStart, shown, alphaClipper, folded);
        }
        return;
    }
    if (!m_isNested)
        return;
    if (!m_nestedView) {
        // Ends the recursion when timelines contain one another: at the limit nothing is built and
        // the layer stays empty.
        if (m_nesting + 1 >= CFlatLayerView::kMaxNesting)
            return;
        m_nestedView = new CFlatLayerView(m_services, m_nesting + 1);
        m_nestedView->SetTimeLine(m_data, m_data->GetTimeLine(m_layer->m_resourceName));
        if (m_depth >= 0) {
            // AssignDepth advances its argument, so it gets a copy and m_depth keeps the first
            // number.
            int counter = m_depth;
            m_nestedView->AssignDepth(counter);
        }
    }
    if (state) {
        CFlatKeyDataGraphicMatrix folded = *state;
        CFlatKeyDataGraphicMatrix::Combine(folded, *key);
        // Redraw takes no sound flag: playSounds matters just when the draw advances.
        if (advance)
            m_nestedView->Step(shown, alphaClipper, playSounds, this, &folded);
        else
            m_nestedView->Redraw(shown, alphaClipper, this, &folded);
    } else if (advance) {
        m_nestedView->Step(shown, alphaClipper, playSounds, this, nullptr);
    } else {
        m_nestedView->Redraw(shown, alphaClipper, this, nullptr);
    }
}

bool CFlatLayerGraphicView::IsResting(int frame, bool shown) const {
    if (!m_data || !m_layer)
        return true;
    // Drawn last at another frame (or not at all): the draw would move it.
    if (m_frame != frame)
        return false;
    const std::int64_t index = std::int64_t{frame} - m_keyStart;
    if (index < 0 || index >= m_keyCount)
        return true;  // no key: hidden and released by that draw already
    // An emitter not built yet is not at rest, since a draw would create it.
    if (m_isEmitter)
        return m_emitterView && m_emitterView->IsResting(frame, shown, m_layer->m_startFrame);
    if (m_isNested) {
        // A missing nested view counts as resting just at the nesting limit, where Draw would not
        // build one either.
        if (!m_nestedView)
            return m_nesting + 1 >= CFlatLayerView::kMaxNesting;
        return m_nestedView->IsResting(shown);
    }
    return true;
}

void CFlatLayerGraphicView::Prefetch(int frame, int stage) const {
    // Returns before any member is read, as the view itself is what this stage asks for.
    if (stage == 0) {
        FlatPrefetch<sizeof(*this)>(this);
        return;
    }
    if (!m_isImage || !m_spriteView)
        return;
    const std::int64_t index = std::int64_t{frame} - m_keyStart;
    if (index < 0 || index >= m_keyCount)
        return;
    // Stage 1 takes just the slot's address; stage 2 reads the slot to get the key's address.
    if (stage == 1)
        FlatPrefetch<sizeof(m_keys[0])>(&m_keys[index]);
    else if (stage == 2)
        FlatPrefetch<sizeof(CFlatKeyDataGraphic)>(m_keys[index]);
    // The sprite view runs one stage behind: 1 to 4 here are its 0 to 3.
    m_spriteView->Prefetch(static_cast<int>(index), stage - 1);
}

void CFlatLayerGraphicView::ApplyImageProxy(const std::string& name) {
    if (m_spriteView)
        m_spriteView->ApplyImageProxy(name);
    if (m_nestedView)
        m_nestedView->ApplyImageProxy(name);
    if (m_emitterView)
        m_emitterView->ApplyImageProxy(name);
}

void CFlatLayerGraphicView::ApplySoundProxy(const std::string& name) {
    if (m_nestedView)
        m_nestedView->ApplySoundProxy(name);
}

// The shared counter gives the next caller its first free number. From 4, an image or emitter
// takes 4 and leaves 5; a nested timeline not built now that counts three sprite layers leaves 7.
void CFlatLayerGraphicView::AssignDepth(int& counter) {
    m_depth = counter;
    if (m_isImage) {
        if (m_spriteView)
            m_spriteView->SetDepth(counter);
        ++counter;
    } else if (m_isNested) {
        if (m_nestedView) {
            m_nestedView->AssignDepth(counter);
        } else if (CFlatTimeLineData* timeLine = m_data->GetTimeLine(m_layer->m_resourceName)) {
            // Keep the numbers of a nested view not built now, so later layers
            // stay where they would be with it.
            const int count = timeLine->CountSpriteLayers(*m_data);
            if (count > 0)
                counter += count;
        }
    } else if (m_isEmitter) {
        if (m_emitterView)
            m_emitterView->SetDepth(counter);
        ++counter;
    }
}

// An emitter never counts as content here, even when its view is built.
bool CFlatLayerGraphicView::HasContent() const {
    if (m_spriteView)
        return m_spriteView->GetSpriteCount() > 0;
    return m_nestedView && m_nestedView->HasContent();
}

void CFlatLayerGraphicView::CollectSpriteNumbers(std::vector<int>& numbers) const {
    if (m_spriteView)
        m_spriteView->CollectSpriteNumbers(numbers);
    if (m_nestedView)
        m_nestedView->CollectSpriteNumbers(numbers);
    if (m_emitterView)
        m_emitterView->CollectSpriteNumbers(numbers);
}

bool CFlatLayerGraphicView::HitTest(int x, int y, bool pixelTest) const {
    if (!m_keyed)
        return false;
    if (m_spriteView) {
        const CLLSprite* sprite = m_spriteView->GetSpriteForFrame(m_spriteView->GetLastFrame());
        return sprite && sprite->HitTest(x, y, pixelTest);
    }
    return m_nestedView && m_nestedView->HitTest(x, y, pixelTest);
}

}  // namespace partsengine
