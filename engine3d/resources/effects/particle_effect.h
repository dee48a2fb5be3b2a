#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine3d/resources/effects/emitter.h"
#include "engine3d/groundwork/shared_object.h"
#include "foundation/memory/i_memory.h"

namespace sealengine {

class CTokenFile;

// The definition of one particle effect as read from its ".3de" text: the
// loop range, the emitters and the optional sound. Shared and read-only
// after loading; Save writes it back byte for byte.
class CParticleEffect : public CSharedObject {
public:
    // gameFolder is where texture sequences are looked for; "" searches
    // relative to the current folder.
    CParticleEffect(const std::string& effectName, const std::string& fileName,
                    const std::string& gameFolder = std::string());
    ~CParticleEffect() override;

    void Clear();
    // Parses a whole ".3de" text; on failure what was read before stays.
    bool Read(const void* text, std::size_t size);
    // Takes its own reference on the block (none for null).
    void SetSound(IMemory* memory, const std::string& name);
    CEmitter* GetEmitter(int index);
    const CEmitter* GetEmitter(int index) const;
    int FindEmitter(std::string_view name) const;
    void GetFrameRange(int& start, int& end) const;
    // Writes the text to the file whole, or nothing; false when a member has
    // no word or the file cannot be written.
    bool Save(const std::string& path) const;
    // The bytes Save writes; false when a member has no word.
    bool Write(std::vector<std::uint8_t>& bytes) const;
    // Formats the message and reports the finished text; always false.
    static bool ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

    int GetRevision() const { return m_revision; }
    int GetEmitterCount() const { return static_cast<int>(m_emitters.size()); }
    std::vector<CEmitter>& Emitters() { return m_emitters; }
    int GetLoopStartFrame() const { return m_loopStartFrame; }
    int GetLoopEndFrame() const { return m_loopEndFrame; }
    void SetLoopFrames(int start, int end) {
        m_loopStartFrame = start;
        m_loopEndFrame = end;
    }
    const std::string& GetSoundName() const { return m_soundName; }
    IMemory* GetSound() const { return m_sound; }
    const std::string& GetEffectName() const { return m_effectName; }
    const std::string& GetFileName() const { return m_fileName; }

private:
    bool ReadObject(CTokenFile& tokens);
    bool ReadEntry(CTokenFile& tokens, const std::string& key, CEmitter& emitter, bool& known);

    int m_revision = 0;
    std::vector<CEmitter> m_emitters;
    int m_loopStartFrame = -1;
    int m_loopEndFrame = -1;
    std::string m_soundName;
    IMemory* m_sound = nullptr;
    std::string m_effectName;
    std::string m_fileName;
    std::string m_gameFolder;
};

}  // namespace sealengine
