#include "graphics/chipmunk/dx_sprite_list.h"

#include <algorithm>
#include <new>

#include "foundation/sjis_literal.h"
#include "foundation/user_notice.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"
#include "graphics/chipmunk/sprite_list.h"
#include "graphics/device_object_interfaces.h"
#include "graphics/graph_engine_interface.h"

namespace chipmunk {

namespace {

bool Fail(const char* utf8) {
    return usernotice::ErrorBox("%s", common::SJ(utf8).c_str());
}

}  // namespace

CDXSpriteList::~CDXSpriteList() {
    Clear();
}

void CDXSpriteList::Clear() {
    for (auto& [number, sprite] : m_prepared)
        delete sprite;
    m_prepared.clear();
    m_drawList.clear();
    if (m_vertexBuffer != nullptr)
        m_vertexBuffer->Release();
    m_vertexBuffer = nullptr;
}

CDXSprite* CDXSpriteList::Find(int number) const {
    const auto found = m_prepared.find(number);
    return found == m_prepared.end() ? nullptr : found->second;
}

void CDXSpriteList::RemovePluginEverywhere(IDrawD3DPlugin* plugin) {
    for (auto& [number, sprite] : m_prepared)
        sprite->DropPlugin(plugin);
}

bool CDXSpriteList::Build(IGraphEngine* engine, const CSpriteList& sprites) {
    const std::map<int, CSprite*>& records = sprites.GetMap();
    auto hasSurface = [&](int number) {
        const auto found = records.find(number);
        return found != records.end() && found->second != nullptr && found->second->m_surface != nullptr;
    };
    for (auto it = m_prepared.begin(); it != m_prepared.end();) {
        if (hasSurface(it->first)) {
            ++it;
            continue;
        }
        delete it->second;
        it = m_prepared.erase(it);
    }
    m_drawList.clear();
    for (const auto& [number, record] : records) {
        if (record == nullptr || record->m_surface == nullptr)
            continue;
        if (CDXSprite* sprite = Find(number)) {
            if (!sprite->Build(engine, record))
                return Fail("Direct3Dスプライトの再構築に失敗しました");
            continue;
        }
        auto* sprite = new (std::nothrow) CDXSprite(m_textureFactory);
        if (sprite == nullptr || !sprite->Build(engine, record)) {
            delete sprite;
            return Fail("Direct3Dスプライトの作成に失敗しました");
        }
        m_prepared.emplace(number, sprite);
    }
    for (const auto& [number, sprite] : m_prepared)
        if (sprite->IsDrawn())
            m_drawList.push_back(sprite);
    std::sort(m_drawList.begin(), m_drawList.end(), CDXSprite::DrawsBefore);

    if (!FillVertexBuffer(engine))
        return false;
    for (const auto& [number, sprite] : m_prepared)
        if (sprite->m_drawPlugin != nullptr && !sprite->m_drawPlugin->Prepare())
            return Fail("Direct3Dプラグインのビルドに失敗しました");
    return true;
}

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
    int vertex = 0;
    for (CDXSprite* sprite : m_drawList) {
        // A sprite without a texture keeps its six vertices unwritten; its
        // batch is skipped when drawn.
        sprite->m_firstVertex = vertex;
        sprite->WriteVertices(engine, m_view, out + static_cast<std::size_t>(vertex) * kVertexFloats);
        vertex += kVerticesPerSprite;
    }
    return m_vertexBuffer->Unlock();
}

void CDXSpriteList::Flush(IGraphEngine* engine, const CDXSprite* first, int firstVertex, int count) {
    if (first == nullptr || count <= 0 || first->m_texture == nullptr)
        return;
    if (!first->SetShaderState(engine, *this)) {
        Fail("スプライトレンダラのシェーダ設定に失敗しました");
        return;
    }
    m_vertexBuffer->DrawTriangleList(firstVertex, 2 * count);
}

bool CDXSpriteList::Draw(IGraphEngine* engine) {
    if (m_drawList.empty() || m_vertexBuffer == nullptr || !m_vertexBuffer->IsFilled())
        return true;
    if (!m_vertexBuffer->SetStream())
        return false;
    const CDXSprite* first = nullptr;
    int firstVertex = 0;
    int count = 0;
    for (const CDXSprite* sprite : m_drawList) {
        if (sprite->m_drawPlugin != nullptr) {
            Flush(engine, first, firstVertex, count);
            first = nullptr;
            count = 0;
            if (!sprite->m_drawPlugin->Draw() || !m_vertexBuffer->SetStream())
                return false;
            continue;
        }
        if (first != nullptr && first->CanJoin(*sprite)) {
            ++count;
            continue;
        }
        Flush(engine, first, firstVertex, count);
        first = sprite;
        firstVertex = sprite->m_firstVertex;
        count = 1;
    }
    Flush(engine, first, firstVertex, count);
    engine->ResetRenderStates();
    return true;
}

}  // namespace chipmunk
