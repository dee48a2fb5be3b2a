#include "graphics/chipmunk/dx_sprite_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"
#include "graphics/chipmunk/sprite_list.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace chipmunk {

namespace {

bool Fail(const char* utf8) {
    return usernotice::ErrorBox("%s", common::SJ(utf8).c_str());
}

// Unsigned words that order as the values do.
std::uint32_t OrderOf(int value) {
    return static_cast<std::uint32_t>(value) ^ 0x80000000u;
}
std::uint32_t OrderOf(float value) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    if (bits == 0x80000000u)
        bits = 0;  // -0 and 0 are one place
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// A stable sort of entries by their three key words (the first the most
// significant): byte by byte from the least significant, skipping the bytes
// that all entries share. Entries of equal keys keep their order.
template <class Entry>
void SortByKey(std::vector<Entry>& items, std::vector<Entry>& scratch) {
    const std::size_t n = items.size();
    auto before = [](const Entry& a, const Entry& b) {
        for (int w = 0; w < 3; ++w)
            if (a.m_key[w] != b.m_key[w])
                return a.m_key[w] < b.m_key[w];
        return false;
    };
    // A scene whose order did not change costs one pass.
    if (std::is_sorted(items.begin(), items.end(), before))
        return;
    // Only the bytes in which some entries differ need a pass.
    std::uint32_t any[3] = {0, 0, 0}, all[3] = {~0u, ~0u, ~0u};
    for (const Entry& e : items)
        for (int w = 0; w < 3; ++w) {
            any[w] |= e.m_key[w];
            all[w] &= e.m_key[w];
        }
    constexpr int kDigits = 12;
    int passes[kDigits];
    int passCount = 0;
    for (int d = 0; d < kDigits; ++d)
        if ((((any[2 - d / 4] ^ all[2 - d / 4]) >> (8 * (d % 4))) & 0xFFu) != 0)
            passes[passCount++] = d;
    auto digit = [](const Entry& e, int d) { return (e.m_key[2 - d / 4] >> (8 * (d % 4))) & 0xFFu; };
    scratch.resize(n);
    Entry* from = items.data();
    Entry* to = scratch.data();
    std::array<std::uint32_t, 256> count;
    for (int p = 0; p < passCount; ++p) {
        const int d = passes[p];
        count.fill(0);
        for (std::size_t i = 0; i < n; ++i)
            ++count[digit(from[i], d)];
        std::uint32_t offset = 0;
        for (std::uint32_t& c : count) {
            const std::uint32_t here = c;
            c = offset;
            offset += here;
        }
        for (std::size_t i = 0; i < n; ++i)
            to[count[digit(from[i], d)]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data())
        items.swap(scratch);
}

}  // namespace

CDXSpriteList::~CDXSpriteList() {
    Clear();
}

void CDXSpriteList::Clear() {
    for (CDXSprite* sprite : m_prepared)
        delete sprite;
    m_prepared.clear();
    m_drawList.clear();
    m_batches.clear();
    m_order.clear();
    m_withPlugin.clear();
    if (m_vertexBuffer != nullptr)
        m_vertexBuffer->Release();
    m_vertexBuffer = nullptr;
}

CDXSprite* CDXSpriteList::Find(int number) const {
    const auto found = std::lower_bound(m_prepared.begin(), m_prepared.end(), number,
                                        [](const CDXSprite* sprite, int n) { return sprite->m_number < n; });
    return found != m_prepared.end() && (*found)->m_number == number ? *found : nullptr;
}

void CDXSpriteList::RemovePluginEverywhere(IDrawD3DPlugin* plugin) {
    for (CDXSprite* sprite : m_prepared)
        sprite->DropPlugin(plugin);
}

bool CDXSpriteList::Build(IGraphEngine* engine, const CSpriteList& sprites) {
    m_drawList.clear();
    m_batches.clear();
    if (!Refresh(engine, sprites))
        return false;
    SortDrawList();
    if (!FillVertexBuffer(engine)) {
        m_drawList.clear();
        m_batches.clear();
        return false;
    }
    for (CDXSprite* sprite : m_withPlugin)
        if (sprite->m_drawPlugin != nullptr && !sprite->m_drawPlugin->Prepare())
            return Fail("Direct3Dプラグインのビルドに失敗しました");
    return true;
}

// Both the records and the prepared sprites ascend by number: one walk over
// the two keeps, makes and deletes prepared sprites without a lookup, and
// notes the drawn ones with their place in the order and those holding a
// draw plug-in.
bool CDXSpriteList::Refresh(IGraphEngine* engine, const CSpriteList& sprites) {
    const std::map<int, CSprite*>& records = sprites.GetMap();
    m_refreshed.clear();
    m_order.clear();
    m_withPlugin.clear();
    auto note = [this](CDXSprite* sprite) {
        if (sprite->IsDrawn())
            m_order.push_back(
                {{OrderOf(sprite->m_depth), OrderOf(sprite->m_y), OrderOf(sprite->m_x)}, sprite});
        if (sprite->m_drawPlugin != nullptr)
            m_withPlugin.push_back(sprite);
    };
    auto old = m_prepared.begin();
    const char* failure = nullptr;
    for (const auto& [number, record] : records) {
        if (record == nullptr || record->m_surface == nullptr)
            continue;
        // Prepared sprites whose record went or lost its surface go.
        for (; old != m_prepared.end() && (*old)->m_number < number; ++old)
            delete *old;
        if (old != m_prepared.end() && (*old)->m_number == number) {
            CDXSprite* sprite = *old++;
            m_refreshed.push_back(sprite);
            if (!sprite->Build(engine, record)) {
                failure = "Direct3Dスプライトの再構築に失敗しました";
                break;
            }
            note(sprite);
            continue;
        }
        auto* sprite = new (std::nothrow) CDXSprite(m_textureFactory, number);
        if (sprite == nullptr || !sprite->Build(engine, record)) {
            delete sprite;
            failure = "Direct3Dスプライトの作成に失敗しました";
            break;
        }
        m_refreshed.push_back(sprite);
        note(sprite);
    }
    // After a failure the sprites not reached stay while their records do.
    for (; old != m_prepared.end(); ++old) {
        const auto found = failure != nullptr ? records.find((*old)->m_number) : records.end();
        if (found != records.end() && found->second != nullptr && found->second->m_surface != nullptr)
            m_refreshed.push_back(*old);
        else
            delete *old;
    }
    m_prepared.swap(m_refreshed);
    m_refreshed.clear();
    return failure == nullptr || Fail(failure);
}

void CDXSpriteList::SortDrawList() {
    SortByKey(m_order, m_orderScratch);
    m_drawList.clear();
    for (const OrderEntry& entry : m_order)
        m_drawList.push_back(entry.m_sprite);
}

// Writes each drawn sprite's vertices and, in the same pass, groups the
// runs of sprites that can share a call; a plug-in's sprite stands alone (a
// plug-in dropped before the draw leaves its sprite drawn alone).
bool CDXSpriteList::FillVertexBuffer(IGraphEngine* engine) {
    if (m_drawList.empty())
        return true;
    if (m_vertexBuffer == nullptr) {
        m_vertexBuffer = engine->CreateVertexBuffer();
        if (m_vertexBuffer == nullptr)
            return false;
    }
    const long long needed =
        static_cast<long long>(kVerticesPerSprite) * static_cast<long long>(m_drawList.size());
    if (needed > 0x7FFFFFFF)
        return false;
    if (m_vertexBuffer->GetCount() < needed) {
        static const std::uint32_t kKinds[] = {1, 6, 7};
        if (!m_vertexBuffer->Create(static_cast<int>(needed), kKinds, 3, true))
            return false;
    }
    auto* out = static_cast<float*>(m_vertexBuffer->Lock());
    if (out == nullptr)
        return false;
    const CVertexFrame frame(engine, m_view);
    const CDXSprite* first = nullptr;
    const int count = static_cast<int>(m_drawList.size());
    for (int i = 0; i < count; ++i) {
        CDXSprite* sprite = m_drawList[static_cast<std::size_t>(i)];
        // A sprite without a texture keeps its six vertices unwritten; its
        // batch is skipped when drawn.
        sprite->m_firstVertex = i * kVerticesPerSprite;
        sprite->WriteVertices(frame, out);
        out += kVerticesPerSprite * kVertexFloats;
        if (sprite->m_drawPlugin == nullptr && first != nullptr && first->CanJoin(*sprite)) {
            ++m_batches.back().m_count;
            continue;
        }
        m_batches.push_back({i, 1});
        first = sprite->m_drawPlugin == nullptr ? sprite : nullptr;
    }
    return m_vertexBuffer->Unlock();
}

void CDXSpriteList::Flush(IGraphEngine* engine, const CDXSprite* first, int count) {
    if (count <= 0 || first->m_texture == nullptr)
        return;
    if (!first->SetShaderState(engine, *this)) {
        Fail("スプライトレンダラのシェーダ設定に失敗しました");
        return;
    }
    m_vertexBuffer->DrawTriangleList(first->m_firstVertex, 2 * count);
}

bool CDXSpriteList::Draw(IGraphEngine* engine) {
    if (m_batches.empty() || m_vertexBuffer == nullptr || !m_vertexBuffer->IsFilled())
        return true;
    if (!m_vertexBuffer->SetStream())
        return false;
    for (const Batch& batch : m_batches) {
        const CDXSprite* first = m_drawList[static_cast<std::size_t>(batch.m_first)];
        if (first->m_drawPlugin != nullptr) {
            if (!first->m_drawPlugin->Draw() || !m_vertexBuffer->SetStream())
                return false;
            continue;
        }
        Flush(engine, first, batch.m_count);
    }
    engine->ResetRenderStates();
    return true;
}

}  // namespace chipmunk
