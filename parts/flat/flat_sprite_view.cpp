/*
 * Builds the low-level sprites for an image or a numbered image sequence, and on each draw picks
 * one by frame number and sets it up from the key state. Sprites, names and sizes are three
 * parallel lists: index i means the same image in each, so they must grow and clear together.
 * Build fills them through Bind, which finds the surface and records its size; Draw then works
 * from the recorded size. The view holds one reference to the Flat data from Build until the next
 * Build or its destruction.
 */
#include "parts/flat/flat_sprite_view.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "foundation/text/path_functions.h"
#include "foundation/contracts/surface_interface.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_key_data_graphic_matrix.h"
#include "parts/flat/flat_prefetch.h"
#include "parts/flat/flat_proxy_data.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/part_camera.h"

namespace partsengine {

CFlatSpriteView::CFlatSpriteView(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph,
                                 const CPartCamera* projection, CFlatProxyData* proxy)
    : m_engine(engine), m_factory(factory), m_graph(graph), m_projection(projection), m_proxy(proxy) {}

CFlatSpriteView::~CFlatSpriteView() {
    Clear();
}

void CFlatSpriteView::Clear() {
    // The sprites go before the data reference, since they may show images that belong to the
    // data.
    m_sprites.clear();
    m_names.clear();
    m_sizes.clear();
    if (m_data)
        m_data->Release();
    m_data = nullptr;
}

void CFlatSpriteView::Bind(std::size_t i) {
    CLLSprite& sprite = *m_sprites[i];
    const std::string& name = m_names[i];
    ISurface* surface = m_proxy ? m_proxy->GetImageSurface(name) : nullptr;
    if (!surface && m_data)
        surface = m_data->GetImage(name);
    if (surface) {
        sprite.SetSurface(surface);
    } else {
        sprite.ReleaseSprite();
    }
    m_sizes[i] = surface ? Size{surface->GetWidth(), surface->GetHeight()} : Size{};
    // A newly bound sprite stays hidden until a Draw shows it.
    if (chipmunk::CSprite* engineSprite = sprite.GetSprite()) {
        engineSprite->m_mipmap = m_data && m_data->IsMipmapped(surface) ? 1 : 0;
        engineSprite->m_shown = false;
    }
}

bool CFlatSpriteView::AddSprite(const std::string& name) {
    // Looked up before anything is added, so a miss leaves the lists untouched and tells Build
    // that the sequence has ended.
    const bool found = (m_proxy && m_proxy->GetImageSurface(name)) || (m_data && m_data->HasImage(name));
    if (!found)
        return false;
    m_sprites.push_back(std::make_unique<CLLSprite>(m_engine, m_factory, m_graph));
    m_names.push_back(name);
    m_sizes.emplace_back();
    Bind(m_sprites.size() - 1);
    return true;
}

void CFlatSpriteView::Build(int playMode, CFlatData* data, const std::string& name, int framesPerImage) {
    // The new reference is taken before Clear drops the old one; rebuilding with the same data
    // could otherwise delete it midway.
    if (data)
        data->AddRef();
    Clear();
    m_data = data;
    // These defaults stand if the build returns early, so the divisor in GetIndexForFrame is never
    // below 1.
    m_framesPerImage = 1;
    m_playMode = kModeSingle;
    m_lastFrame = 0;
    if (playMode == kModeSingle) {
        // A missing image still gets its sprite: it draws nothing.
        m_sprites.push_back(std::make_unique<CLLSprite>(m_engine, m_factory, m_graph));
        m_names.push_back(name);
        m_sizes.emplace_back();
        Bind(0);
        return;
    }
    if (framesPerImage < 1)
        return;
    m_framesPerImage = framesPerImage;
    m_playMode = playMode;
    const std::string base = common::RemoveExtension(name);
    const std::string extension = common::GetFileExtension(name);
    // The result is not checked: a missing first image does not stop the search for the numbered
    // ones.
    AddSprite(name);
    for (int i = 1;; ++i) {
        char number[16];
        // For "walk.png" this gives "walk_01.png", "walk_02.png" and so on; two digits are the
        // minimum, so 100 gives "_100.".
        std::snprintf(number, sizeof number, "_%02d.", i);
        if (!AddSprite(base + number + extension))
            break;
    }
}

CLLSprite* CFlatSpriteView::GetSpriteForFrame(int frame) const {
    if (!m_data || m_sprites.empty())
        return nullptr;
    return m_sprites[GetIndexForFrame(frame)].get();
}

std::size_t CFlatSpriteView::GetIndexForFrame(int frame) const {
    const auto count = static_cast<std::int64_t>(m_sprites.size());
    // A single image must leave here, as the ping-pong period below would be 0 for a count of 1.
    if (m_playMode == kModeSingle || count == 1)
        return 0;
    // Negative frames count as 0. With 3 frames per image, frame 7 is step 2.
    const std::int64_t n = std::max<std::int64_t>(frame, 0) / m_framesPerImage;
    std::int64_t index = 0;
    if (m_playMode == kModeOnce) {
        index = std::min(n, count - 1);
    } else if (m_playMode == kModeLoop || (m_playMode == kModePingPong && count == 2)) {
        index = n % count;
    } else if (m_playMode == kModePingPong) {
        // The end images are not repeated at the turns: 4 images have a period of 6 and run 0, 1,
        // 2, 3, 2, 1. Step 10 gives m = 4, which folds back to image 2.
        const std::int64_t m = n % (2 * count - 2);
        index = m < count ? m : 2 * count - 2 - m;
    }
    return static_cast<std::size_t>(index);
}

void CFlatSpriteView::HideAll() {
    for (const auto& sprite : m_sprites) {
        if (chipmunk::CSprite* engineSprite = sprite->GetSprite())
            engineSprite->m_shown = false;
    }
}

void CFlatSpriteView::Prefetch(int frame, int stage) const {
    if (stage == 0) {
        FlatPrefetch<sizeof(*this)>(this);
        return;
    }
    if (m_sprites.empty())
        return;
    const std::size_t index = m_sprites.size() == 1 ? 0 : GetIndexForFrame(frame);
    if (stage == 1) {
        FlatPrefetch<sizeof(m_sprites[0])>(&m_sprites[index]);
        FlatPrefetch<sizeof(m_sizes[0])>(&m_sizes[index]);
    } else if (stage == 2) {
        FlatPrefetch<sizeof(CLLSprite)>(m_sprites[index].get());
    } else if (const chipmunk::CSprite* record = m_sprites[index]->GetSprite()) {
        // Asked for writing, since Draw changes this record. Any stage other than 0, 1 and 2 comes
        // here.
        FlatPrefetch<sizeof(chipmunk::CSprite), true>(record);
    }
}

void CFlatSpriteView::Draw(int frame, bool shown, int alphaClipper, const CFlatKeyDataGraphicMatrix& s) {
    if (!m_data || m_sprites.empty())
        return;
    const std::size_t index = GetIndexForFrame(frame);
    CLLSprite* picked = m_sprites[index].get();
    // The previous frame may have shown another image of the sequence; a lone sprite gets its
    // shown flag set below.
    if (m_sprites.size() > 1)
        HideAll();
    m_lastFrame = frame;
    chipmunk::CSprite* engineSprite = picked->GetSprite();
    if (!engineSprite)
        return;
    const int w = m_sizes[index].width;
    const int h = m_sizes[index].height;
    float left = 0.0f;
    float top = 0.0f;
    float right = static_cast<float>(w);
    float bottom = static_cast<float>(h);
    float width = right;
    float height = bottom;
    // An empty clip, or one starting beyond the right or bottom edge, is ignored and the whole
    // image is drawn.
    if (s.m_clipWidth > 0 && s.m_clipHeight > 0 && s.m_clipX < w && s.m_clipY < h) {
        // The clip is cut at the image's edge: for a width of 100, a clip of 50 from x 80 becomes
        // 20. The quad then spans 0 to 20, not 80 to 100, so the clipped piece starts at the
        // sprite's origin. The subtraction is done in 64 bits so a negative clip position cannot
        // overflow it.
        const int clipWidth = std::min<std::int64_t>(s.m_clipWidth, std::int64_t{w} - s.m_clipX);
        const int clipHeight = std::min<std::int64_t>(s.m_clipHeight, std::int64_t{h} - s.m_clipY);
        left = static_cast<float>(s.m_clipX);
        top = static_cast<float>(s.m_clipY);
        right = left + static_cast<float>(clipWidth);
        bottom = top + static_cast<float>(clipHeight);
        width = static_cast<float>(clipWidth);
        height = static_cast<float>(clipHeight);
    }
    // The mirror is in the transform; mirroring the corners and the texture
    // region together keeps the corner order the renderer expects.
    float x0 = 0.0f;
    float x1 = width;
    float y0 = 0.0f;
    float y1 = height;
    // In that example the corners run 20 to 0 and the texture 100 to 80, so each texel keeps its
    // place and just the corner order turns round.
    if (s.m_flipHorizontal) {
        std::swap(left, right);
        std::swap(x0, x1);
    }
    if (s.m_flipVertical) {
        std::swap(top, bottom);
        std::swap(y0, y1);
    }
    engineSprite->m_alpha = s.m_alpha;
    picked->SetMultiplyColor(s.m_multiplyRed, s.m_multiplyGreen, s.m_multiplyBlue);
    picked->SetAddColor(std::clamp(s.m_addRed, 0, 255), std::clamp(s.m_addGreen, 0, 255),
                        std::clamp(s.m_addBlue, 0, 255));
    engineSprite->m_drawFilter = s.m_drawFilter;
    engineSprite->m_shown = shown;
    engineSprite->m_alphaClipperNumber = alphaClipper;
    const math::Vector3 corners[4] = {{x0, y0, 0.0f}, {x1, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y1, 0.0f}};
    const CTexCoord tex[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    // Without a projection the colours and flags above still apply, but the quad is left as it
    // was.
    if (m_projection)
        picked->SetQuad(corners, tex, 0.0f, 0.0f, s.m_transform, *m_projection);
}

// Names are compared exactly as Build stored them. Matching sprites are rebound in place, hidden
// until the next Draw, and the sequence keeps its length even if the substitute supplies an image
// that was missing at Build.
void CFlatSpriteView::ApplyImageProxy(const std::string& name) {
    for (std::size_t i = 0; i < m_sprites.size(); ++i) {
        if (m_names[i] == name)
            Bind(i);
    }
}

void CFlatSpriteView::CollectSpriteNumbers(std::vector<int>& numbers) const {
    // Sprites without an engine sprite add -1, so the numbers stay in step with the sprite list.
    for (const auto& sprite : m_sprites)
        numbers.push_back(sprite->GetSprite() ? sprite->GetNumber() : -1);
}

void CFlatSpriteView::SetDepth(int depth) {
    for (const auto& sprite : m_sprites) {
        if (chipmunk::CSprite* engineSprite = sprite->GetSprite())
            engineSprite->m_depth = depth;
    }
}

}  // namespace partsengine
