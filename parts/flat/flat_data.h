#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "parts/flat/flat_ref_counted.h"

class IDecodeCG;
class IMemory;
class ISurface;

namespace fileimage {
class CFileImageAnalyser;
}

namespace partsengine {

class CFlatEmitterData;
class CFlatStopMotionData;
class CFlatTimeLineData;

// One ".flat" animation in memory: the header, the resource library by name
// and the main timeline. Filled by one Parse and then only read (the engine
// adds the animation's own sound under the empty name).
class CFlatData : public CFlatRefCounted {
public:
    // The most sprite depth slots an animation may take: the expanded
    // graphic layers of its main timeline, or the count a version-7 header gives.
    static constexpr std::int64_t kMaxSpriteLayers = 65536;

    CFlatData() = default;

    // Clears the object and reads the whole file. False for a null or empty
    // buffer (nothing cleared), and for any damage: then GetError says where.
    bool Parse(const void* buffer, std::int64_t size);
    void Clear();
    // Where the last Parse failed: chunk tag, byte offset and a short reason.
    const std::string& GetError() const { return m_error; }

    // Borrowed pointers by name ('/' and '\' alike), or null.
    ISurface* GetImage(const std::string& name) const;
    IMemory* GetSound(const std::string& name) const;
    CFlatTimeLineData* GetTimeLine(const std::string& name) const;
    CFlatStopMotionData* GetStopMotion(const std::string& name) const;
    CFlatEmitterData* GetEmitter(const std::string& name) const;
    bool HasImage(const std::string& name) const { return GetImage(name) != nullptr; }
    bool HasSound(const std::string& name) const { return GetSound(name) != nullptr; }
    bool HasTimeLine(const std::string& name) const { return GetTimeLine(name) != nullptr; }
    bool HasStopMotion(const std::string& name) const { return GetStopMotion(name) != nullptr; }
    bool HasEmitter(const std::string& name) const { return GetEmitter(name) != nullptr; }
    bool IsMipmapped(ISurface* surface) const;
    // A stop-motion name stands for its first image; outputs stay as they
    // are when there is no such image.
    void GetImageSize(const std::string& name, int& width, int& height) const;
    // A copy of the bytes under the name (replacing one there); false for no bytes.
    bool AddSound(const std::string& name, const std::uint8_t* bytes, std::size_t size);
    void GetImageNameList(std::vector<std::string>& names) const;
    void GetSoundNameList(std::vector<std::string>& names) const;
    // Built on the first call, then kept.
    const std::string& GetInfoText();

    // A timeline body from a payload, inflated first from version 4; null
    // when it cannot be read.
    CFlatTimeLineData* ReadTimeLine(const std::uint8_t* bytes, std::size_t size);
    // Graphic layers of the timeline, a nested timeline's counting as its
    // own, each timeline walked once (counts kept in `counts`, capped just
    // above kMaxSpriteLayers). -1 when the nesting runs in a cycle.
    std::int64_t CountGraphicLayers(const CFlatTimeLineData* timeLine,
                                    std::map<const CFlatTimeLineData*, std::int64_t>& counts) const;

    int GetFrameRate() const { return m_frameRate; }
    float GetSecondsPerFrame() const { return m_secondsPerFrame; }
    int GetViewWidth() const { return m_viewWidth; }
    int GetViewHeight() const { return m_viewHeight; }
    float GetCameraDistance() const { return m_cameraDistance; }
    float GetViewWidthMetres() const { return m_viewWidthMetres; }
    float GetPixelsPerMetre() const { return m_pixelsPerMetre; }
    float GetMetresPerPixel() const { return m_metresPerPixel; }
    int GetPartWidth() const { return m_partWidth; }
    int GetPartHeight() const { return m_partHeight; }
    int GetVersion() const { return m_version; }
    int GetSpriteLayerCount() const { return m_spriteLayerCount; }
    CFlatTimeLineData* GetMainTimeLine() const { return m_mainTimeLine; }
    // The main timeline's end frame, -1 without one.
    int GetEndFrame() const;
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    int GetSoundCount() const { return static_cast<int>(m_sounds.size()); }

private:
    ~CFlatData() override;

    bool Fail(const char* tag, std::size_t offset, const std::string& reason);
    void ReadHeader(fileimage::CFileImageAnalyser& reader, bool longForm);
    bool ReadLibrary(fileimage::CFileImageAnalyser& reader, const std::uint8_t* begin);
    bool ReadEntry(fileimage::CFileImageAnalyser& reader, IDecodeCG* decoder, std::string& reason);
    bool CheckLayers();
    bool NameExists(const std::string& name) const;

    int m_frameRate = 0;
    float m_secondsPerFrame = 0.0f;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    float m_cameraDistance = 0.0f;
    float m_viewWidthMetres = 0.0f;
    float m_pixelsPerMetre = 0.0f;
    float m_metresPerPixel = 0.0f;
    int m_partWidth = 0;
    int m_partHeight = 0;
    int m_version = 0;
    int m_spriteLayerCount = 1;
    CFlatTimeLineData* m_mainTimeLine = nullptr;
    std::map<std::string, ISurface*> m_images;
    std::map<ISurface*, int> m_mipmaps;
    std::map<std::string, IMemory*> m_sounds;
    std::map<std::string, CFlatTimeLineData*> m_timeLines;
    std::map<std::string, CFlatStopMotionData*> m_stopMotions;
    std::map<std::string, CFlatEmitterData*> m_emitters;
    std::string m_infoText;
    std::string m_error;
    std::string m_timeLineError;
    std::size_t m_mainTimeLineOffset = 0;
};

}  // namespace partsengine
