/*
 * Turns a material's list of texture entries into loaded textures and answers questions about them
 * for the model. The entries are fixed at construction and looked up by kind number; loading fills
 * the colour frames, light map and normal map from them. Until loading has run, the name and
 * factor lookups work, but the texture queries find nothing. Loading, normal map search, dumping
 * and collecting all recurse through the sub-materials and skip null slots.
 */
#include "engine3d/resources/poly_material.h"

#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"

namespace sealengine {

// The sprite flag is set when "(sprite)" stands anywhere in the name, in exactly this lower-case
// spelling.
CPolyMaterial::CPolyMaterial(const std::string& name, std::uint8_t multi,
                             const std::vector<CPolyTexture>& textures)
    : m_name(name),
      m_multi(multi),
      m_entries(textures),
      m_sprite(name.find("(sprite)") != std::string::npos) {}

CPolyMaterial::~CPolyMaterial() {
    m_subMaterials.clear();
    ReleaseTextures();
}

// Gives back the references held on the two maps and empties the frame list. The pointers are
// nulled so that a repeated call, from a reload or the destructor, does not release twice.
void CPolyMaterial::ReleaseTextures() {
    if (m_lightMap != nullptr)
        m_lightMap->Release();
    if (m_normalMap != nullptr)
        m_normalMap->Release();
    m_lightMap = nullptr;
    m_normalMap = nullptr;
    m_textures.Clear();
}

bool CPolyMaterial::LoadTextures(const std::string& folder, CGameTextureManager* manager) {
    ReleaseTextures();
    auto path = [&](int kind) {
        const std::string name = GetTextureName(kind);
        // A missing entry must stay an empty path; with the folder prefixed it would pass the
        // empty checks below and be loaded as a file.
        return name.empty() ? std::string() : folder + "\\" + name;
    };
    const std::string colour = path(1);
    // The kind 6 name only accompanies a kind 1 texture; without a colour name it is ignored. A
    // failure here or below leaves what was already loaded in place until the next load or
    // destruction.
    if (!colour.empty() && !m_textures.Load(manager, colour, path(6)))
        return false;
    const std::string light = path(7);
    if (!light.empty()) {
        m_lightMap = manager->GetTexture(light, "", false);
        if (m_lightMap == nullptr)
            return ReportEngineError(
                common::SJ("ライトマップテクスチャ【 %s 】\nの読み込みに失敗しました").c_str(),
                light.c_str());
    }
    const std::string normal = path(8);
    if (!normal.empty()) {
        const std::string normalAlpha = path(11);
        m_normalMap = manager->GetNormalTexture(normal, normalAlpha);
        if (m_normalMap == nullptr) {
            if (!normalAlpha.empty())
                return ReportEngineError(
                    common::SJ("法線テクスチャ【 %s / %s 】\nの読み込みに失敗しました").c_str(),
                    normal.c_str(), normalAlpha.c_str());
            return ReportEngineError(common::SJ("法線テクスチャ【 %s 】\nの読み込みに失敗しました").c_str(),
                                     normal.c_str());
        }
    }
    for (auto& sub : m_subMaterials)
        if (sub != nullptr && !sub->LoadTextures(folder, manager))
            return false;
    return true;
}

// The first entry of the kind decides, even if its name is empty; later duplicates are not
// consulted.
std::string CPolyMaterial::GetTextureName(int kind) const {
    for (const CPolyTexture& entry : m_entries)
        if (entry.m_kind == kind)
            return entry.m_name;
    return std::string();
}

std::pair<float, float> CPolyMaterial::GetTextureFactors() const {
    for (const CPolyTexture& entry : m_entries)
        if (entry.m_kind == 1)
            return {entry.m_factor1, entry.m_factor2};
    return {1.0f, 1.0f};
}

bool CPolyMaterial::HasNormalMap() const {
    if (m_normalMap != nullptr)
        return true;
    for (const auto& sub : m_subMaterials)
        if (sub != nullptr && sub->HasNormalMap())
            return true;
    return false;
}

std::string CPolyMaterial::DumpText(int depth) const {
    // Depth 2 and name "skin" give ">>skin". A negative depth counts as 0, since its cast to
    // size_t would ask for a huge string.
    std::string text(static_cast<std::size_t>(depth > 0 ? depth : 0), '>');
    text += m_name + "\n";
    const CGameTexture* slots[3] = {m_textures.GetFrames().empty() ? nullptr : m_textures.GetFrames()[0],
                                    m_lightMap, m_normalMap};
    for (const CGameTexture* texture : slots) {
        ISurface* surface = texture != nullptr ? texture->GetSourceSurface() : nullptr;
        if (surface == nullptr) {
            // Four line breaks stand in for width, height, alpha flag and file name, so each slot
            // keeps four lines.
            text += "\n\n\n\n";
            continue;
        }
        text += common::FormatString("%d\n%d\n%d\n", surface->GetWidth(), surface->GetHeight(),
                                     surface->HasAlpha() ? 1 : 0);
        text += common::GetFileName(texture->GetName()) + "\n";
    }
    for (const auto& sub : m_subMaterials)
        if (sub != nullptr)
            text += sub->DumpText(depth + 1);
    return text;
}

// The set drops textures shared between materials. No reference is added, so the pointers hold
// only while something else keeps the textures alive.
void CPolyMaterial::CollectTextures(std::set<CGameTexture*>& textures) const {
    for (CGameTexture* texture : m_textures.GetFrames())
        textures.insert(texture);
    if (m_lightMap != nullptr)
        textures.insert(m_lightMap);
    if (m_normalMap != nullptr)
        textures.insert(m_normalMap);
    for (const auto& sub : m_subMaterials)
        if (sub != nullptr)
            sub->CollectTextures(textures);
}

}  // namespace sealengine
