/*
 * Manages what a loaded effect holds, answers lookups over it and saves it. The emitters live by
 * value in a vector, so a pointer from GetEmitter lasts only until that vector changes. The sound
 * is one counted reference, taken in SetSound and given back in Clear, which the destructor also
 * runs. Save builds the whole text in memory before the file is opened.
 */
#include "engine3d/resources/effects/particle_effect.h"

#include <algorithm>
#include <cstdarg>

#include "engine3d/groundwork/engine_error.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/string_functions.h"

namespace sealengine {

CParticleEffect::CParticleEffect(const std::string& effectName, const std::string& fileName,
                                 const std::string& gameFolder)
    : m_effectName(effectName), m_fileName(fileName), m_gameFolder(gameFolder) {}

CParticleEffect::~CParticleEffect() {
    Clear();
}

void CParticleEffect::Clear() {
    if (m_sound)
        m_sound->Release();
    m_sound = nullptr;
    m_soundName.clear();
    m_emitters.clear();
    m_loopStartFrame = -1;
    m_loopEndFrame = -1;
}

void CParticleEffect::SetSound(IMemory* memory, const std::string& name) {
    // AddRef comes before Release, so setting the block already held cannot drop its last
    // reference in between.
    if (memory)
        memory->AddRef();
    if (m_sound)
        m_sound->Release();
    m_sound = memory;
    m_soundName = name;
}

CEmitter* CParticleEffect::GetEmitter(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_emitters.size())
        return nullptr;
    return &m_emitters[index];
}

const CEmitter* CParticleEffect::GetEmitter(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_emitters.size())
        return nullptr;
    return &m_emitters[index];
}

int CParticleEffect::FindEmitter(std::string_view name) const {
    for (std::size_t i = 0; i < m_emitters.size(); ++i) {
        if (m_emitters[i].m_name == name)
            return static_cast<int>(i);
    }
    return -1;
}

void CParticleEffect::GetFrameRange(int& start, int& end) const {
    start = 0;
    end = 0;
    for (std::size_t i = 0; i < m_emitters.size(); ++i) {
        int s = 0;
        int e = 0;
        m_emitters[i].GetFrameRange(s, e);
        // The first emitter sets both ends, as the initial 0 must not count: ranges 10 to 20 and
        // 15 to 40 give 10 to 40, not 0 to 40. With no emitters the range stays 0 to 0.
        start = i == 0 ? s : std::min(start, s);
        end = i == 0 ? e : std::max(end, e);
    }
}

bool CParticleEffect::Save(const std::string& path) const {
    std::vector<std::uint8_t> bytes;
    if (!Write(bytes))
        return false;
    return filesystem::SaveFile(bytes, path);
}

bool CParticleEffect::ReportError(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = common::VFormatString(format, args);
    va_end(args);
    // The finished text, never a format of its own.
    return ReportEngineError("%s", text.c_str());
}

}  // namespace sealengine
