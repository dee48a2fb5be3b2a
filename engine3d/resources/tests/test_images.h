#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/contracts/debug_mode_interface.h"
#include "graphics/decode_cg_interface.h"
#include "testing/test_surface.h"

// Image stand-ins for the resource tests: the decoder turns the bytes "IMG"
// and a name into the test surface registered under that name.
namespace engine3dtest {

// A text's bytes, as an archive or a data file holds them.
inline std::vector<std::uint8_t> B(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

using testsupport::CTestSurface;

class FakeDebugMode : public IDebugMode {
public:
    bool IsDebugMode() override { return m_debug; }
    bool m_debug = false;
};

// A decoded image over a test surface.
class TestImage : public ICGSurface {
public:
    explicit TestImage(CTestSurface* surface) : m_surface(surface) { m_surface->AddRef(); }
    int AddRef() override { return ++m_refs; }
    int Release() override {
        const int count = --m_refs;
        if (count == 0)
            delete this;
        return count;
    }
    std::uint8_t* GetPixelAddress(int x, int y) override { return m_surface->GetPixelAddress(x, y); }
    std::uint8_t* GetAlphaAddress(int x, int y) override { return m_surface->GetAlphaAddress(x, y); }
    int GetWidth() override { return m_surface->GetWidth(); }
    int GetHeight() override { return m_surface->GetHeight(); }
    int GetBitsPerPixel() override { return m_surface->GetBitsPerPixel(); }
    int GetPitch() override { return m_surface->GetPitch(); }
    int GetAlphaPitch() override { return m_surface->GetAlphaPitch(); }
    bool HasColour() override { return m_surface->HasColour(); }
    bool HasAlpha() override { return m_surface->HasAlpha(); }
    int GetReserved(int) override { return 0; }
    int GetOriginX() override { return 0; }
    int GetOriginY() override { return 0; }

private:
    ~TestImage() override { m_surface->Release(); }
    CTestSurface* m_surface;
    std::atomic<int> m_refs{1};
};

// "Image files" are the bytes "IMG" and a name; the decoder hands out the
// test surface registered under that name, and counts its decodes. Other
// bytes go to the real decoder when one is handed over (real image files).
class FakeDecoder : public IDecodeCG {
public:
    ~FakeDecoder() override {
        for (auto& [name, surface] : m_images)
            surface->Release();
        if (m_files)
            m_files->Release();
    }
    // Takes over one reference.
    void SetFileDecoder(IDecodeCG* files) { m_files = files; }
    int AddRef() override { return ++m_refs; }
    int Release() override {
        const int count = --m_refs;
        if (count == 0)
            delete this;
        return count;
    }
    ICGSurface* Decode(const void* data, int size) override {
        const std::string text(static_cast<const char*>(data), static_cast<std::size_t>(size));
        ++m_decodes;
        if (text.rfind("IMG", 0) != 0)
            return m_files ? m_files->Decode(data, size) : nullptr;
        const auto found = m_images.find(text.substr(3));
        return found == m_images.end() ? nullptr : new TestImage(found->second);
    }
    void Register(const std::string& name, CTestSurface* surface) { m_images[name] = surface; }

    std::atomic<int> m_decodes{0};

private:
    std::map<std::string, CTestSurface*> m_images;
    IDecodeCG* m_files = nullptr;
    std::atomic<int> m_refs{1};
};

inline std::string File(const std::string& imageName) {
    return "IMG" + imageName;
}

}  // namespace engine3dtest
