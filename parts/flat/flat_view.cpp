/*
 * Drives a layer view from a clock. AddTime only moves the clock; Update compares the frame now
 * due with the last index and then seeks, restarts, catches up or just redraws. The transform and
 * colours are gathered from the fields into the root key whenever a drawing state is needed, and
 * only the last step of a batch is given that state. Until SetFlatData has bound data, stepping
 * and hit testing do nothing.
 */
#include "parts/flat/flat_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "parts/flat/flat_data.h"
#include "parts/flat/flat_key_data_graphic_matrix.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/flat/flat_time_line_data.h"

namespace partsengine {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

CFlatView::CFlatView(const CFlatViewServices& services)
    : m_services(services), m_rootKey(new CFlatKeyDataGraphic()) {
    // This points into the view itself, so it stays valid as long as the view does; a copied view
    // would point at the other one's projection.
    m_services.m_projection = &m_projection;
}

CFlatView::~CFlatView() {
    Clear();
    m_rootKey->Release();
}

int CFlatView::Release() {
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

void CFlatView::ResetFields() {
    m_x = m_y = 0.0f;
    m_shown = true;
    m_scaleX = m_scaleY = 1.0f;
    m_clipX = m_clipY = m_clipWidth = m_clipHeight = 0;
    m_rotationX = m_rotationY = m_rotationZ = 0.0f;
    m_originX = m_originY = 0;
    m_flipHorizontal = m_flipVertical = false;
    m_multiplyRed = m_multiplyGreen = m_multiplyBlue = 255;
    m_addRed = m_addGreen = m_addBlue = 0;
    m_drawFilter = 0;
    m_alpha = 255;
}

void CFlatView::Clear() {
    // Without this the first Update on new data would only redraw, since the due frame and the
    // last index both start at 0.
    m_restart = true;
    m_stopped = false;
    m_seekPending = false;
    m_seekCount = 0;
    ResetFields();
    m_elapsed = 0;
    m_lastFrameIndex = 0;
    if (m_root) {
        m_root->Release();
        m_root = nullptr;
    }
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
}

void CFlatView::SetFlatData(CFlatData* data) {
    if (!data || data == m_data)
        return;
    Clear();
    data->AddRef();
    m_data = data;
    // The full horizontal angle in degrees: a view 4 m wide at distance 2 gives 2 x atan2(2, 2) =
    // 90. With atan2 a distance of 0 and a positive width gives 180 instead of a division by zero.
    const double fov =
        2.0 * std::atan2(data->GetViewWidthMetres() * 0.5, data->GetCameraDistance()) * 180.0 / kPi;
    m_projection.Set(data->GetViewWidth(), data->GetViewHeight(), static_cast<float>(fov));
    m_root = new CFlatLayerView(m_services);
    m_root->SetTimeLine(data, data->GetMainTimeLine());
}

void CFlatView::Restart() {
    if (!m_root)
        return;
    m_restart = true;
    m_root->SetTimeLine(m_root->GetData(), m_root->GetTimeLine());
}

void CFlatView::AddTime(int milliseconds, float speed) {
    const double scaled = static_cast<double>(milliseconds) * static_cast<double>(speed);
    // 0 ms at an infinite speed is NaN, and converting NaN to an integer is undefined.
    if (std::isnan(scaled))
        return;
    // As a double the maximum rounds up to 2^63, which no longer fits the integer, hence the >=
    // below.
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kBottom = std::numeric_limits<std::int64_t>::min();
    std::int64_t step = 0;
    if (scaled >= kMax)
        step = kTop;
    else if (scaled <= -kMax)
        step = kBottom;
    else
        step = static_cast<std::int64_t>(scaled);
    // The sum is tested by subtraction so that the test itself can't overflow.
    if (step > 0 && m_elapsed > kTop - step)
        m_elapsed = kTop;
    else if (step < 0 && m_elapsed < kBottom - step)
        m_elapsed = kBottom;
    else
        m_elapsed += step;
}

std::int64_t CFlatView::GetDueFrame() const {
    const int rate = m_data ? m_data->GetFrameRate() : 0;
    if (rate <= 0)
        return m_lastFrameIndex;
    // In 128 bits, floored, and kept well inside 64 bits so that frame
    // differences cannot overflow either.
    const __int128 product = static_cast<__int128>(m_elapsed) * rate;
    // Division truncates towards zero: -1 ms at rate 30 gives -30 / 1000 = 0, and the negative
    // remainder then brings it to -1. 1050 ms gives 31500 / 1000 = 31.
    __int128 due = product / 1000;
    if (product % 1000 < 0)
        --due;
    constexpr __int128 kLimit = std::int64_t{1} << 62;
    return static_cast<std::int64_t>(due > kLimit ? kLimit : due < -kLimit ? -kLimit : due);
}

void CFlatView::RefreshKey() {
    // The fields are public and can change between calls, so they are copied again whenever the
    // key or a state is asked for.
    CFlatKeyDataGraphic& key = *m_rootKey;
    key.m_x = m_x;
    key.m_y = m_y;
    key.m_scaleX = m_scaleX;
    key.m_scaleY = m_scaleY;
    key.m_clipX = m_clipX;
    key.m_clipY = m_clipY;
    key.m_clipWidth = m_clipWidth;
    key.m_clipHeight = m_clipHeight;
    key.m_rotationX = m_rotationX;
    key.m_rotationY = m_rotationY;
    key.m_rotationZ = m_rotationZ;
    key.m_originX = m_originX;
    key.m_originY = m_originY;
    key.m_flipHorizontal = m_flipHorizontal ? 1 : 0;
    key.m_flipVertical = m_flipVertical ? 1 : 0;
    key.m_multiplyRed = m_multiplyRed;
    key.m_multiplyGreen = m_multiplyGreen;
    key.m_multiplyBlue = m_multiplyBlue;
    key.m_addRed = m_addRed;
    key.m_addGreen = m_addGreen;
    key.m_addBlue = m_addBlue;
    key.m_drawFilter = m_drawFilter;
    key.m_alpha = m_alpha;
}

CFlatKeyDataGraphic* CFlatView::GetKey(int) {
    RefreshKey();
    return m_rootKey;
}

CFlatKeyDataGraphicMatrix CFlatView::MakeState() {
    RefreshKey();
    CFlatKeyDataGraphicMatrix state(&m_projection);
    CFlatKeyDataGraphicMatrix::Combine(state, *m_rootKey);
    return state;
}

void CFlatView::Update() {
    if (!m_root || !m_data)
        return;
    const std::int64_t due = GetDueFrame();
    const CFlatKeyDataGraphicMatrix state = MakeState();
    if (m_seekPending && m_seekCount >= 1) {
        // Every frame of the count is stepped (a script key that jumps back
        // plays its loop as often as the count says), except those after the
        // playhead came to rest: a step there changes nothing, so a far
        // seek ends at once on the end frame.
        const std::int64_t skipped = std::int64_t{m_seekCount} - 1;
        for (std::int64_t i = 0; i < skipped && !m_root->IsResting(m_shown); ++i)
            m_root->Step(m_shown, m_alphaClipper, true, this, nullptr);
        m_root->Step(m_shown, m_alphaClipper, true, this, &state);
    } else if (m_restart && !m_seekPending) {
        m_restart = false;
        m_root->Step(m_shown, m_alphaClipper, true, this, &state);
    } else if (!m_seekPending && !m_stopped && due != m_lastFrameIndex) {
        // From index 10 to a due frame of 14, three steps run silently and the fourth, below,
        // draws. A due frame lower than the last index gets a single step.
        if (m_lastFrameIndex < due - 1) {
            // A long stall or a huge speed would otherwise step without end.
            const std::int64_t behind = due - m_lastFrameIndex - 1;
            const std::int64_t steps = behind < kMaxCatchUpSteps ? behind : kMaxCatchUpSteps;
            for (std::int64_t i = 0; i < steps; ++i)
                m_root->Step(m_shown, m_alphaClipper, true, this, nullptr);
        }
        m_root->Step(m_shown, m_alphaClipper, true, this, &state);
    } else {
        // No step is due or the view is paused, but the fields may have changed, so the same frame
        // is drawn again.
        m_root->Redraw(m_shown, m_alphaClipper, this, &state);
    }
    m_seekPending = false;
    m_seekCount = 0;
    // Taken over on each path, so frames that fall due during a pause or beyond the cap are not
    // made up later.
    m_lastFrameIndex = due;
}

void CFlatView::SkipToEndOfSaved() {
    if (!m_root || !m_data)
        return;
    const std::int64_t end = m_root->GetEndFrame();
    // With an end frame of 14 and a last index of 0 this makes up to 13 steps, and the drawing
    // step after the loop adds one.
    for (std::int64_t i = m_lastFrameIndex; i < end - 1; ++i) {
        const bool held = m_root->IsHeld();
        const int before = m_root->GetCurrentFrame();
        m_root->Step(m_shown, m_alphaClipper, false, this, nullptr);
        // A free playhead moves on by one frame; anything else is a stop or a jump and ends the
        // skip, so a looping script isn't replayed here.
        if (!held && (m_root->IsStopped() || m_root->GetCurrentFrame() != before + 1))
            break;
    }
    const CFlatKeyDataGraphicMatrix state = MakeState();
    m_root->Step(m_shown, m_alphaClipper, false, this, &state);
}

bool CFlatView::HitTest(int x, int y, bool pixelTest) {
    if (!m_root || !m_data)
        return false;
    const CFlatKeyDataGraphicMatrix state = MakeState();
    // Applies the current fields first, so that the test uses the transform as it is set now and
    // not as it was last drawn.
    m_root->Redraw(m_shown, m_alphaClipper, this, &state);
    return m_root->HitTest(x, y, pixelTest);
}

void CFlatView::AssignDepth(int& counter) {
    if (m_root)
        m_root->AssignDepth(counter);
}

}  // namespace partsengine
