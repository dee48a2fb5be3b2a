/*
 * Runs a picture transition from set-up to the composed frame. Prepare makes the two textures,
 * Start picks and initialises an effect, and then each frame fills A and B between their Begin and
 * End calls before Draw hands both to the effect with the current progress. End drops the effect
 * but keeps the textures, so another Start can follow without a new Prepare. The screen and draw
 * calls return false while no effect runs.
 */
#include "graphics/viewtrans/dx_transition.h"

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/dx_transition_effects.h"

namespace viewtrans {

CDXTransition::~CDXTransition() {
    // The effect's buffers go first, then the textures, and the engine reference last, because the
    // first two were made through that engine.
    End();
    ReleaseTextures();
    if (m_engine != nullptr)
        m_engine->Release();
}

int CDXTransition::Release() {
    if (--m_refCount <= 0) {
        delete this;
        // The object is gone at this point, so the count can't be read from the member.
        return 0;
    }
    return m_refCount;
}

void CDXTransition::ReleaseTextures() {
    if (m_a != nullptr)
        m_a->Release();
    if (m_b != nullptr)
        m_b->Release();
    m_a = m_b = nullptr;
}

bool CDXTransition::Prepare(IGraphEngine* engine, int width, int height, int option) {
    // The same size and option leave a running effect untouched; a change of one of them ends it
    // and makes both textures again.
    if (m_prepared && width == m_width && height == m_height && option == m_option)
        return true;
    End();
    m_prepared = false;
    m_option = 0;
    // The first engine given is kept with a reference until destruction; an engine passed to a
    // later call is not taken over.
    if (m_engine == nullptr && engine != nullptr) {
        m_engine = engine;
        m_engine->AddRef();
    }
    // The effects divide by the size; an empty screen has nothing to compose.
    if (m_engine == nullptr || width < 1 || height < 1)
        return false;
    ReleaseTextures();
    const int antiAliasing = m_engine->GetAntiAliasingMode();
    for (IRenderTexture** target : {&m_a, &m_b}) {
        *target = m_engine->CreateRenderTexture();
        // The pointer is stored before Create runs, so a texture that fails to build is still
        // released, together with A when B is the one that failed.
        if (*target == nullptr || !(*target)->Create(width, height, 1, 1, antiAliasing, true)) {
            ReleaseTextures();
            return false;
        }
    }
    m_width = width;
    m_height = height;
    m_option = option;
    // Set last, after size and option are stored, so a failed Prepare is never taken for a
    // finished one by the early return above.
    m_prepared = true;
    return true;
}

// Numbers without a case of their own, up to 60, fall back to the plain cross-fade. The wavy
// effect takes its amplitude from the table: 54 reads index 1 (0.25) and 56 index 3 (0.0625) with
// scrolling, while 57 reads index 0 (0.5) and 60 index 3 without it.
std::unique_ptr<CDXTransitionType> CDXTransition::MakeEffect(unsigned number) {
    static const float kAmplitudes[] = {0.5f, 0.25f, 0.125f, 0.0625f};
    switch (number) {
        case 0:
        case 53:
            return nullptr;
        case 7:
            return std::make_unique<CDXTransitionBlindTB>();
        case 8:
            return std::make_unique<CDXTransitionBlindLR>();
        case 9:
            return std::make_unique<CDXTransitionBlindTBLR>();
        case 12:
            return std::make_unique<CDXTransitionCrossFadeTB>();
        case 13:
            return std::make_unique<CDXTransitionCrossFadeBT>();
        case 14:
            return std::make_unique<CDXTransitionZoomStar>(true, false);
        case 15:
            return std::make_unique<CDXTransitionZoomStar>(false, false);
        case 16:
            return std::make_unique<CDXTransitionZoomStar>(true, true);
        case 17:
            return std::make_unique<CDXTransitionZoomStar>(false, true);
        case 20:
            return std::make_unique<CDXTransitionRotateZ>(true, true);
        case 21:
            return std::make_unique<CDXTransitionRotateZ>(false, true);
        case 22:
            return std::make_unique<CDXTransitionRotateZ>(true, false);
        case 23:
            return std::make_unique<CDXTransitionRotateZ>(false, false);
        case 25:
            return std::make_unique<CDXTransitionRotate>(false, false);
        case 26:
            return std::make_unique<CDXTransitionRotate>(false, true);
        case 28:
            return std::make_unique<CDXTransitionRotate>(true, true);
        case 29:
            return std::make_unique<CDXTransitionRotate>(true, false);
        case 34:
            return std::make_unique<CDXTransitionPolyExplosion>();
        case 39:
            return std::make_unique<CDXTransitionCrossFadeUneuneY>(true, kAmplitudes[0]);
        case 54:
        case 55:
        case 56:
            return std::make_unique<CDXTransitionCrossFadeUneuneY>(true, kAmplitudes[number - 53]);
        case 57:
        case 58:
        case 59:
        case 60:
            return std::make_unique<CDXTransitionCrossFadeUneuneY>(false, kAmplitudes[number - 57]);
        case 43:
            return std::make_unique<CDXTransitionStretchLR>(false);
        case 44:
            return std::make_unique<CDXTransitionStretchLR>(true);
        case 45:
            return std::make_unique<CDXTransitionCrossFadeLR>();
        case 46:
            return std::make_unique<CDXTransitionCrossFadeRL>();
        case 48:
            return std::make_unique<CDXTransitionZoomInCrossFade>();
        default:
            if (number > 60)
                return nullptr;
            return std::make_unique<CDXTransitionCrossFade>();
    }
}

bool CDXTransition::Start(unsigned number) {
    // A running effect has to be ended first; Start does not replace it.
    if (m_running || m_effect != nullptr || !m_prepared)
        return false;
    std::unique_ptr<CDXTransitionType> effect = MakeEffect(number);
    if (effect == nullptr)
        return false;
    if (!effect->Init(m_engine, m_width, m_height)) {
        // Init may stop halfway with some buffers already made, so they are released here before
        // the effect is destroyed.
        effect->ReleaseResources();
        return false;
    }
    m_effect = std::move(effect);
    m_running = true;
    return true;
}

bool CDXTransition::End() {
    if (!m_running)
        return false;
    const bool released = m_effect == nullptr || m_effect->ReleaseResources();
    m_effect.reset();
    m_running = false;
    return released;
}

bool CDXTransition::BeginScreen(IGraphEngine* engine, IRenderTexture* target) {
    if (engine == nullptr || target == nullptr || !target->BeginRender())
        return false;
    // Comes after BeginRender, so that the clear reaches the texture and not the target bound
    // before it.
    engine->ClearTargetAndDepth(0, 1.0f);
    return true;
}

bool CDXTransition::BeginNewScreen(IGraphEngine* engine) {
    return m_running && BeginScreen(engine, m_a);
}

bool CDXTransition::EndNewScreen() {
    return m_running && m_a != nullptr && m_a->EndRender();
}

bool CDXTransition::BeginOldScreen(IGraphEngine* engine) {
    return m_running && BeginScreen(engine, m_b);
}

bool CDXTransition::EndOldScreen() {
    return m_running && m_b != nullptr && m_b->EndRender();
}

bool CDXTransition::Draw(IGraphEngine* engine) {
    if (!m_running || m_effect == nullptr || engine == nullptr)
        return false;
    // Effects may leave parts of the screen uncovered, and those parts show this opaque black.
    engine->ClearTargetAndDepth(0xFF000000u, 1.0f);
    return m_effect->Draw(engine, m_a, m_b, m_progress);
}

}  // namespace viewtrans
