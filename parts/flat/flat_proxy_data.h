#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ISurface;

namespace partsengine {

class CSound;
class CSoundManager;

// The substitutes one Flat part gives its animation: CGs for images and
// part sounds for sounds, by resource name ('/' and '\' alike), and the
// playback speed.
class CFlatProxyData {
public:
    explicit CFlatProxyData(CSoundManager* soundManager = nullptr) : m_soundManager(soundManager) {}
    virtual ~CFlatProxyData();
    CFlatProxyData(const CFlatProxyData&) = delete;
    CFlatProxyData& operator=(const CFlatProxyData&) = delete;

    // Loads the CG (a CG that does not exist leaves the record without a
    // surface) and replaces an earlier substitute of the resource.
    void SetImageCG(const std::string& cgName, const std::string& resourceName);
    // The CG name, or the empty text.
    const std::string& GetImageCG(const std::string& resourceName) const;
    void RemoveImage(const std::string& resourceName);
    void ClearImages();
    bool HasImage(const std::string& resourceName) const;
    // Null when absent or when the CG did not load.
    ISurface* GetImageSurface(const std::string& resourceName) const;
    // The substitute's size; outputs unchanged without one.
    void GetImageSize(const std::string& resourceName, int& width, int& height) const;

    // The part sound of the number (shared or new; none when it cannot bind).
    void SetSound(const std::string& resourceName, std::int32_t number);
    // The sound number, 0 when absent.
    std::int32_t GetSound(const std::string& resourceName) const;
    void RemoveSound(const std::string& resourceName);
    void ClearSounds();
    CSound* GetSoundObject(const std::string& resourceName) const;

    // The records in map order: normalised resource name and CG name or sound number.
    std::vector<std::pair<std::string, std::string>> GetImageList() const;
    std::vector<std::pair<std::string, std::int32_t>> GetSoundList() const;

    float m_speed = 1.0f;

private:
    struct CImage {
        std::string m_cgName;
        ISurface* m_surface = nullptr;
    };
    struct CSoundRecord {
        std::int32_t m_number = 0;
        CSound* m_sound = nullptr;
    };

    std::string m_empty;
    CSoundManager* m_soundManager;
    std::map<std::string, CImage> m_images;
    std::map<std::string, CSoundRecord> m_sounds;
};

}  // namespace partsengine
