#pragma once

#include <memory>

#include "graphics/view_transition_interface.h"
#include "graphics/viewtrans/dx_transition_type.h"

class IRenderTexture;

namespace viewtrans {

// The transition object of the sprite renderer: two render textures (A the
// new picture, B the old one) and the running effect chosen by number.
class CDXTransition final : public IViewTransitionD3D9 {
public:
    CDXTransition() = default;
    ~CDXTransition() override;

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    bool Prepare(IGraphEngine* engine, int width, int height, int option) override;
    bool Start(unsigned number) override;
    bool End() override;
    bool BeginNewScreen(IGraphEngine* engine) override;
    bool EndNewScreen() override;
    bool BeginOldScreen(IGraphEngine* engine) override;
    bool EndOldScreen() override;
    bool Draw(IGraphEngine* engine) override;
    bool IsRunning() override { return m_running; }
    void SetProgress(float progress) override { m_progress = progress; }

    // The effect of a transition number; null for 0, 53 and above 60.
    static std::unique_ptr<CDXTransitionType> MakeEffect(unsigned number);

    bool IsPrepared() const { return m_prepared; }
    IRenderTexture* GetNewScreen() const { return m_a; }
    CDXTransitionType* GetEffect() const { return m_effect.get(); }

private:
    static bool BeginScreen(IGraphEngine* engine, IRenderTexture* target);
    void ReleaseTextures();

    int m_refCount = 1;
    bool m_prepared = false;
    int m_option = 0;
    IRenderTexture* m_a = nullptr;
    IRenderTexture* m_b = nullptr;
    bool m_running = false;
    std::unique_ptr<CDXTransitionType> m_effect;
    float m_progress = 0.0f;
    int m_width = 0;
    int m_height = 0;
    IGraphEngine* m_engine = nullptr;
};

}  // namespace viewtrans
