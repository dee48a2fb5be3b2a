/*
 * Keeps two maps, from normalised resource name to the CG surface or part sound that stands in for
 * it. Each record owns one reference to its object, given back when the record is replaced,
 * removed or cleared, or when the holder is destroyed. Lookups hand out borrowed pointers without
 * adding a reference, so a caller that keeps one past the record's life must take its own.
 */
#include "parts/flat/flat_proxy_data.h"

#include "foundation/contracts/surface_interface.h"
#include "graphics/cgmanager/cg_manager.h"
#include "parts/flat/flat_text.h"
#include "parts/sounds/sound.h"
#include "parts/sounds/sound_manager.h"

namespace partsengine {

CFlatProxyData::~CFlatProxyData() {
    ClearImages();
    ClearSounds();
}

void CFlatProxyData::SetImageCG(const std::string& cgName, const std::string& resourceName) {
    ISurface* surface = cgmanager::LoadCG(cgName);
    // A resource not seen before gets a fresh record here with a null surface, so there is nothing
    // to release. The new CG is loaded before the old surface is let go, so a surface common to
    // both never loses its last reference in between.
    CImage& record = m_images[NormalizeFlatName(resourceName)];
    if (record.m_surface)
        record.m_surface->Release();
    record.m_cgName = cgName;
    record.m_surface = surface;
}

const std::string& CFlatProxyData::GetImageCG(const std::string& resourceName) const {
    const auto found = m_images.find(NormalizeFlatName(resourceName));
    // The miss case returns a member, not a temporary, because the result is a reference. A found
    // name is valid until its record is changed or erased.
    return found == m_images.end() ? m_empty : found->second.m_cgName;
}

void CFlatProxyData::RemoveImage(const std::string& resourceName) {
    const auto found = m_images.find(NormalizeFlatName(resourceName));
    if (found == m_images.end())
        return;
    if (found->second.m_surface)
        found->second.m_surface->Release();
    m_images.erase(found);
}

void CFlatProxyData::ClearImages() {
    for (auto& [name, record] : m_images) {
        if (record.m_surface)
            record.m_surface->Release();
    }
    m_images.clear();
}

bool CFlatProxyData::HasImage(const std::string& resourceName) const {
    // True also for a record whose CG did not load, where GetImageSurface gives null.
    return m_images.count(NormalizeFlatName(resourceName)) != 0;
}

ISurface* CFlatProxyData::GetImageSurface(const std::string& resourceName) const {
    const auto found = m_images.find(NormalizeFlatName(resourceName));
    return found == m_images.end() ? nullptr : found->second.m_surface;
}

void CFlatProxyData::GetImageSize(const std::string& resourceName, int& width, int& height) const {
    if (ISurface* surface = GetImageSurface(resourceName)) {
        width = surface->GetWidth();
        height = surface->GetHeight();
    }
}

void CFlatProxyData::SetSound(const std::string& resourceName, std::int32_t number) {
    // Without a manager or a sound the number is still recorded, so GetSound and GetSoundList
    // report it while GetSoundObject gives null.
    CSound* sound = m_soundManager ? m_soundManager->GetForData(number) : nullptr;
    CSoundRecord& record = m_sounds[NormalizeFlatName(resourceName)];
    if (record.m_sound)
        record.m_sound->Release();
    record.m_number = number;
    record.m_sound = sound;
}

std::int32_t CFlatProxyData::GetSound(const std::string& resourceName) const {
    const auto found = m_sounds.find(NormalizeFlatName(resourceName));
    // A stored number 0 reads the same as no record.
    return found == m_sounds.end() ? 0 : found->second.m_number;
}

void CFlatProxyData::RemoveSound(const std::string& resourceName) {
    const auto found = m_sounds.find(NormalizeFlatName(resourceName));
    if (found == m_sounds.end())
        return;
    if (found->second.m_sound)
        found->second.m_sound->Release();
    m_sounds.erase(found);
}

void CFlatProxyData::ClearSounds() {
    for (auto& [name, record] : m_sounds) {
        if (record.m_sound)
            record.m_sound->Release();
    }
    m_sounds.clear();
}

CSound* CFlatProxyData::GetSoundObject(const std::string& resourceName) const {
    const auto found = m_sounds.find(NormalizeFlatName(resourceName));
    return found == m_sounds.end() ? nullptr : found->second.m_sound;
}

std::vector<std::pair<std::string, std::string>> CFlatProxyData::GetImageList() const {
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& [name, record] : m_images)
        list.emplace_back(name, record.m_cgName);
    return list;
}

std::vector<std::pair<std::string, std::int32_t>> CFlatProxyData::GetSoundList() const {
    std::vector<std::pair<std::string, std::int32_t>> list;
    for (const auto& [name, record] : m_sounds)
        list.emplace_back(name, record.m_number);
    return list;
}

}  // namespace partsengine
