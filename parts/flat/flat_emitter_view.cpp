/*
 * Draws an emitter layer's particles for one frame. Update is the entry: it drops calls that need
 * no work, has CaptureHistory gather the keys from the source up to its root into a ring, and then
 * has DrawParticles walk the emission frames whose particles still live. For each emission one
 * base matrix is built from the fall and a stored chain; each particle's own key is folded onto a
 * copy of it and drawn by a pooled sprite view. Bind must come before Update, since it takes the
 * references to the data and the emitter; Clear gives them back.
 */
#include "parts/flat/flat_emitter_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/maths/m_rand.h"
#include "foundation/contracts/surface_interface.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_key_data_graphic.h"
#include "parts/flat/flat_key_data_graphic_matrix.h"
#include "parts/flat/flat_particle_math.h"
#include "parts/flat/flat_proxy_data.h"
#include "parts/flat/flat_sprite_view.h"
#include "parts/flat/flat_stop_motion_data.h"

namespace partsengine {

namespace {

// Parent chains deeper than this are not a real layer tree.
constexpr int kMaxChainLength = 256;

// Whether the pixel is not fully transparent: the alpha plane when the
// surface keeps one, byte 3 of a 32-bit pixel, else opaque.
bool IsOpaque(ISurface& surface, int x, int y) {
    if (std::uint8_t* alpha = surface.GetAlphaAddress(x, y))
        return *alpha != 0;
    if (surface.HasAlpha() && surface.GetBitsPerPixel() == 32)
        return surface.GetPixelAddress(x, y)[3] != 0;
    return true;
}

// Copies the fields whose switch lets them through. With onlyOnes false a switch counts when it is
// nonzero, which fills a new copy; with it true only the value 1 counts, so a field switched to 2
// keeps what it had. Position goes by m_positionMode, not by an inherit switch.
void CopyInherited(const CFlatEmitterData& e, const CFlatKeyDataGraphic& from, CFlatKeyDataGraphic& to,
                   bool onlyOnes) {
    auto take = [&](int inherit) { return onlyOnes ? inherit == 1 : inherit != 0; };
    using I = CFlatEmitterData;
    if (take(e.m_positionMode)) {
        to.m_x = from.m_x;
        to.m_y = from.m_y;
    }
    if (take(e.m_inherit[I::kInheritAlpha]))
        to.m_alpha = from.m_alpha;
    if (take(e.m_inherit[I::kInheritRotation])) {
        to.m_rotationX = from.m_rotationX;
        to.m_rotationY = from.m_rotationY;
        to.m_rotationZ = from.m_rotationZ;
    }
    if (take(e.m_inherit[I::kInheritScale])) {
        to.m_scaleX = from.m_scaleX;
        to.m_scaleY = from.m_scaleY;
    }
    if (take(e.m_inherit[I::kInheritAddColor])) {
        to.m_addRed = from.m_addRed;
        to.m_addGreen = from.m_addGreen;
        to.m_addBlue = from.m_addBlue;
    }
    if (take(e.m_inherit[I::kInheritMultiplyColor])) {
        to.m_multiplyRed = from.m_multiplyRed;
        to.m_multiplyGreen = from.m_multiplyGreen;
        to.m_multiplyBlue = from.m_multiplyBlue;
    }
    if (take(e.m_inherit[I::kInheritDrawFilter]))
        to.m_drawFilter = from.m_drawFilter;
    if (take(e.m_inherit[I::kInheritFlipHorizontal]))
        to.m_flipHorizontal = from.m_flipHorizontal;
    if (take(e.m_inherit[I::kInheritFlipVertical]))
        to.m_flipVertical = from.m_flipVertical;
    // Origin and clip are cleared whatever the switches say, so the source's own picture offset
    // and cut do not reach the copied chains.
    to.m_originX = to.m_originY = 0;
    to.m_clipX = to.m_clipY = to.m_clipWidth = to.m_clipHeight = 0;
}

}  // namespace

CFlatEmitterView::CFlatEmitterView(const CFlatViewServices& services)
    : m_services(services), m_scratch(new CFlatKeyDataGraphic) {}

// The scratch key is released here and not in Clear, because Clear also runs on each Bind, after
// which drawing still needs the key.
CFlatEmitterView::~CFlatEmitterView() {
    Clear();
    m_scratch->Release();
}

int CFlatEmitterView::Release() {
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

// m_source is a plain pointer without a reference. Until an Update has set it, the five forwarding
// getters answer null or 0.
CFlatKeyDataGraphic* CFlatEmitterView::GetKey(int frame) {
    return m_source ? m_source->GetKey(frame) : nullptr;
}
IFlatGraphicLayer* CFlatEmitterView::GetParent() {
    return m_source ? m_source->GetParent() : nullptr;
}
int CFlatEmitterView::GetFrame() {
    return m_source ? m_source->GetFrame() : 0;
}
int CFlatEmitterView::GetStartFrame() {
    return m_source ? m_source->GetStartFrame() : 0;
}
int CFlatEmitterView::GetFrameCount() {
    return m_source ? m_source->GetFrameCount() : 0;
}

// A chain in the ring holds one reference for each of its keys. clear() keeps the vector's
// storage, which is what lets a slot be filled again without allocating.
void CFlatEmitterView::ReleaseChain(Chain& chain) {
    for (CFlatKeyDataGraphic* key : chain)
        key->Release();
    chain.clear();
}

// Needs age < m_historyCount. With 4 slots, head 2 and count 3, the newest chain is at (2 + 3 - 1
// - 0) % 4 = 0 and the oldest, age 2, at slot 2, the head.
const CFlatEmitterView::Chain& CFlatEmitterView::HistoryAt(std::size_t age) const {
    return m_history[(m_historyHead + m_historyCount - 1 - age) % m_history.size()];
}

void CFlatEmitterView::DropOldest() {
    if (m_historyCount == 0)
        return;
    ReleaseChain(m_history[m_historyHead]);
    m_historyHead = (m_historyHead + 1) % m_history.size();
    --m_historyCount;
}

// With 3 full slots and head 1 the order is 1, 2, 0. Rotating makes it 0, 1, 2, so the appended
// slot 3 comes after the newest chain; without that it would land between older ones. The returned
// reference holds only until the next push, which may move the slots.
CFlatEmitterView::Chain& CFlatEmitterView::PushChain() {
    if (m_historyCount == m_history.size()) {
        // Full: the ring grows by one slot, its order straightened first.
        std::rotate(m_history.begin(), m_history.begin() + static_cast<std::ptrdiff_t>(m_historyHead),
                    m_history.end());
        m_historyHead = 0;
        m_history.emplace_back();
    }
    Chain& slot = m_history[(m_historyHead + m_historyCount) % m_history.size()];
    ++m_historyCount;
    ReleaseChain(slot);
    return slot;
}

// The particle views go too, because they were built for the old emitter's picture. A schedule
// count and span of -1 make the next draw build the schedule again, as a drawable span is at least
// 1.
void CFlatEmitterView::Clear() {
    for (CFlatSpriteView* view : m_particles)
        view->Release();
    m_particles.clear();
    for (Chain& chain : m_history)
        ReleaseChain(chain);
    m_history.clear();
    m_historyHead = m_historyCount = 0;
    m_schedule.clear();
    m_scheduleCount = m_scheduleSpan = -1;
    m_lastFrame = -1;
    if (m_emitter) {
        m_emitter->Release();
        m_emitter = nullptr;
    }
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
}

// A null argument leaves the current binding in place. Otherwise history, schedule and sprite pool
// all start empty for the new emitter.
void CFlatEmitterView::Bind(CFlatData* data, CFlatEmitterData* emitter) {
    if (!data || !emitter)
        return;
    Clear();
    data->AddRef();
    emitter->AddRef();
    m_data = data;
    m_emitter = emitter;
}

bool CFlatEmitterView::IsResting(int frame, bool shown, int sourceStart) const {
    return !m_emitter || !m_data || !shown || frame < sourceStart || frame == m_lastFrame;
}

void CFlatEmitterView::HideAll() {
    for (CFlatSpriteView* view : m_particles)
        view->HideAll();
}

void CFlatEmitterView::SetDepth(int depth) {
    m_depth = depth;
    for (CFlatSpriteView* view : m_particles)
        view->SetDepth(depth);
}

void CFlatEmitterView::ApplyImageProxy(const std::string& name) {
    for (CFlatSpriteView* view : m_particles)
        view->ApplyImageProxy(name);
}

void CFlatEmitterView::CollectSpriteNumbers(std::vector<int>& numbers) const {
    for (const CFlatSpriteView* view : m_particles)
        view->CollectSpriteNumbers(numbers);
}

// Returns false and stores nothing when the source or a parent has no key at its current frame, or
// when the chain would pass kMaxChainLength keys. m_live runs from the source to the root and only
// borrows its keys; what goes into the ring takes references or copies.
bool CFlatEmitterView::CaptureHistory() {
    Chain& live = m_live;
    live.clear();
    CFlatKeyDataGraphic* key = m_source->GetKey(m_source->GetFrame());
    if (!key)
        return false;
    live.push_back(key);
    for (IFlatGraphicLayer* parent = m_source->GetParent(); parent; parent = parent->GetParent()) {
        if (static_cast<int>(live.size()) >= kMaxChainLength)
            return false;
        CFlatKeyDataGraphic* parentKey = parent->GetKey(parent->GetFrame());
        if (!parentKey)
            return false;
        live.push_back(parentKey);
    }
    const CFlatEmitterData& e = *m_emitter;
    // Mode 1 keeps just the current chain. The lookup in DrawParticles is clamped to the oldest
    // kept, so each age lands on this one and all living particles move with the source.
    if (e.m_followMode == 1) {
        while (m_historyCount > 0)
            DropOldest();
        Chain& kept = PushChain();
        for (CFlatKeyDataGraphic* k : live) {
            k->AddRef();
            kept.push_back(k);
        }
        return true;
    }
    // Only the life's newest chains are ever read, and no more than the
    // layer's span: a life longer than the span would otherwise grow the
    // history for as long as the animation loops.
    const std::size_t cap =
        static_cast<std::size_t>(std::max(1, std::min(e.m_life, m_source->GetFrameCount())));
    // Room is made before the push, so the count after it is at most cap. Life 30 in a layer of
    // 100 frames gives cap 30, one chain for each age from 0 to 29.
    while (m_historyCount >= cap)
        DropOldest();
    // Mode 2 stores the keys themselves, one chain per processed frame, so a particle stays on the
    // transform of its emission frame whatever the inherit switches say.
    if (e.m_followMode == 2) {
        Chain& kept = PushChain();
        for (CFlatKeyDataGraphic* k : live) {
            k->AddRef();
            kept.push_back(k);
        }
        return true;
    }
    // Copies take the inherited fields; older chains take the ones that
    // follow the source (inherit 1) from them.
    Chain fresh;
    for (CFlatKeyDataGraphic* k : live) {
        auto* copy = new CFlatKeyDataGraphic;
        CopyInherited(e, *k, *copy, false);
        fresh.push_back(copy);
    }
    // Writing the new values into the older chains makes living particles track the source in the
    // fields switched to 1, while other fields stay as they were captured. Chain lengths can
    // differ when the parents have changed, so only the shared part is updated.
    for (std::size_t age = 0; age < m_historyCount; ++age) {
        const Chain& chain = HistoryAt(age);
        const std::size_t count = std::min(chain.size(), fresh.size());
        for (std::size_t i = 0; i < count; ++i)
            CopyInherited(e, *fresh[i], *chain[i], true);
    }
    // The copies still carry the reference they were created with, so the swap hands them to the
    // ring without an AddRef.
    PushChain().swap(fresh);
    return true;
}

void CFlatEmitterView::Update(int frame, IFlatGraphicLayer* source, bool shown, int alphaClipper, bool draw) {
    if (!m_emitter || !m_data || !source)
        return;
    if (!shown) {
        HideAll();
        return;
    }
    if (frame < source->GetStartFrame())
        return;
    m_source = source;
    if (frame == m_lastFrame)
        return;
    // Set before the capture, so a frame whose chain lacks a key is not tried again when the same
    // frame comes straight back.
    m_lastFrame = frame;
    // The capture runs even when draw is false: particles emitted on undrawn frames need their
    // chain once drawing resumes.
    if (!CaptureHistory() || !draw)
        return;
    m_shown = shown;
    m_alphaClipper = alphaClipper;
    DrawParticles(frame);
}

void CFlatEmitterView::DrawParticles(int frame) {
    const CFlatEmitterData& e = *m_emitter;
    const int life = e.m_life;
    // The number of frames on which a particle can start and still live out its life inside the
    // layer. 60 frames and life 20 give 41, so emissions run from start to start + 40 and the last
    // particles end on frame start + 59. The wider type keeps extreme values from overflowing.
    const long long spanLong = static_cast<long long>(m_source->GetFrameCount()) - life + 1;
    if (life < 1 || spanLong < 1)
        return;
    const int span = static_cast<int>(spanLong);
    if (e.m_particleCount != m_scheduleCount || span != m_scheduleSpan) {
        m_schedule = FlatEmissionSchedule(e.m_particleCount, span);
        m_scheduleCount = e.m_particleCount;
        m_scheduleSpan = span;
    }
    const int start = m_source->GetStartFrame();
    const long long lastEmission = static_cast<long long>(start) + m_source->GetFrameCount() - life;

    // The particle picture: a stop-motion sequence or a plain image.
    const std::string* imageNameOf = &e.m_resourceName;
    int playMode = CFlatSpriteView::kModeSingle;
    int framesPerImage = 1;
    // The resource name is tried as a stop-motion first; if there is one, its image, play mode and
    // pace replace the plain picture's.
    if (CFlatStopMotionData* motion = m_data->GetStopMotion(e.m_resourceName)) {
        imageNameOf = &motion->m_imageName;
        playMode = motion->m_playMode;
        framesPerImage = motion->m_framesPerImage;
    }
    const std::string& imageName = *imageNameOf;

    // A proxy image takes precedence, so the origin below is worked out from the size of the
    // picture that replaces the original.
    int width = 0, height = 0;
    if (m_services.m_proxy && m_services.m_proxy->HasImage(imageName))
        m_services.m_proxy->GetImageSize(imageName, width, height);
    else
        m_data->GetImageSize(imageName, width, height);
    // Position 5 gives column 1, row 1, the centre; 3 gives column 2, row 0, the top right corner.
    // Values below 1 end up in column 0 and row 0.
    const int column = (e.m_originPosition - 1) % 3;
    const int row = (e.m_originPosition - 1) / 3;
    const int originX = column <= 0 ? 0 : column == 1 ? width / 2 : width;
    const int originY = row <= 0 ? 0 : row == 1 ? height / 2 : height;

    const float ppm = m_data->GetPixelsPerMetre();
    const float mpp = m_data->GetMetresPerPixel();
    const float spf = m_data->GetSecondsPerFrame();
    // The oldest emission still alive, whose age is life - 1. At frame 50 with life 20 that is
    // frame 31, but never one before the layer's start.
    const int first = static_cast<int>(std::max<long long>(static_cast<long long>(frame) - life + 1, start));
    CFlatKeyDataGraphic* keyNow = m_source->GetKey(frame);
    // Hidden first, so pooled views that this frame does not reach stay hidden.
    HideAll();
    int used = 0;
    CFlatParticleRandom rand;
    for (int emission = first; emission <= frame && emission <= lastEmission; ++emission) {
        const int age = frame - emission;
        CFlatKeyDataGraphic* keyThen = m_source->GetKey(emission);
        if (!keyThen)
            continue;
        // The source's step into the emission frame, or the step out of it when there is no key
        // before. With neither it stays zero. The INT_MIN and INT_MAX tests keep the neighbouring
        // frame number from overflowing.
        math::Vector3 motion{0.0f, 0.0f, 0.0f};
        if (CFlatKeyDataGraphic* before = emission > INT_MIN ? m_source->GetKey(emission - 1) : nullptr)
            motion = {keyThen->m_x - before->m_x, keyThen->m_y - before->m_y, 0.0f};
        else if (CFlatKeyDataGraphic* after = emission < INT_MAX ? m_source->GetKey(emission + 1) : nullptr)
            motion = {after->m_x - keyThen->m_x, after->m_y - keyThen->m_y, 0.0f};
        math::Vec3NormalizeInPlace(&motion);
        // Unsigned, so large seeds wrap instead of overflowing; the same bits
        // wherever the product fits.
        const std::uint32_t index = static_cast<std::uint32_t>(emission - start);
        // The + 1 keeps the first emission, index 0, from always getting seed 0 whatever
        // m_randomSeed is. A seed of 7 gives 7, 14, 21 and so on.
        rand.SetSeed(static_cast<std::uint32_t>(e.m_randomSeed) * (index + 1u));
        const int count = index < m_schedule.size() ? m_schedule[index] : 0;
        const int alpha = FlatFadeAlpha(e, age);
        const math::Vector3 drop = FlatGravityDrop(e, age, spf);

        // The base is folded from the outside in: the fall first, then the chain from root to
        // source, and last, per particle, its own key. The order matters, since each fold works on
        // the state left by those before it.
        CFlatKeyDataGraphicMatrix base(m_services.m_projection);
        // The scratch key is borrowed for the fall and filled again for each particle below, so
        // fall must not be read after this Combine.
        CFlatKeyDataGraphic& fall = *m_scratch;
        fall.Reset();
        fall.m_x = drop.x * ppm;
        fall.m_y = drop.y * ppm;
        CFlatKeyDataGraphicMatrix::Combine(base, fall);
        // The age counts back in processed frames, so after a seek there may be fewer chains than
        // ages: age 12 with 5 chains kept reads index 4.
        if (m_historyCount > 0) {
            // The chain of the emission frame, or the oldest kept.
            const Chain& chain = HistoryAt(std::min<std::size_t>(static_cast<std::size_t>(age), m_historyCount - 1));
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                CFlatKeyDataGraphicMatrix::Combine(base, **it);
        }
        // Only the curved paths below use this origin, in pixels; straight flight gets its
        // position from the base matrix alone.
        math::Vector3 origin{0.0f, 0.0f, 0.0f};
        if (e.m_positionMode == 1 && keyNow)
            origin = {keyNow->m_x, keyNow->m_y, 0.0f};
        else if (e.m_positionMode == 2)
            origin = {keyThen->m_x, keyThen->m_y, 0.0f};

        for (int i = 0; i < count; ++i) {
            // Emissions run from oldest to newest, so reaching the cap drops the newest particles;
            // those already drawn stay.
            if (used >= kMaxParticles)
                return;
            // The particles of an emission share one random sequence, so the calls taking rand
            // must keep their order and number. One draw added, removed or moved changes the look
            // of this particle and of those after it.
            const FlatParticleScale scale = FlatScaleAtAge(e, age, rand);
            const math::Vector3 offset = FlatShapeOffset(e, rand);
            math::Vector3 rotation = FlatRotationAtAge(e, age, rand);
            const math::Vector3 direction = FlatParticleDirection(e, motion, offset, rand);
            // Turns the direction into degrees and adds it to the particle's own rotation: (0, -1)
            // adds 0 and (1, 0) adds 90. A zero direction has no angle and is left out, or it
            // would add 90.
            if (e.m_alignToDirection != 0 &&
                (direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f))
                rotation.z +=
                    static_cast<float>(std::atan2(direction.y, direction.x) * 180.0 * 0.31830987 + 90.0);
            // The speed factor of this particle. With m_speedRandom 20 a draw of 0 gives 1.1 and a
            // draw of 1 gives 0.9.
            const float k = static_cast<float>(1.0 - (FlatDrawUnit(rand) - 0.5) * e.m_speedRandom * 0.01);
            math::Vector3 move;
            // Both modes follow a quadratic curve. It starts at the particle's birth point, and
            // its control point is where straight flight would have ended after the whole life, so
            // the particle leaves along its direction and bends towards the target.
            if (e.m_pathMode == 1 || e.m_pathMode == 2) {
                const math::Vector3 s0{origin.x + offset.x * ppm, origin.y + offset.y * ppm,
                                       origin.z + offset.z * ppm};
                const float straight = FlatPathDistance(e, life, k, spf) * ppm;
                const math::Vector3 c1{s0.x + direction.x * straight, s0.y + direction.y * straight,
                                       s0.z + direction.z * straight};
                math::Vector3 target{e.m_pathTargetX, e.m_pathTargetY, e.m_pathTargetZ};
                if (e.m_pathMode == 2) {
                    ISurface* surface = nullptr;
                    if (m_services.m_proxy && m_services.m_proxy->HasImage(e.m_pathImageName))
                        surface = m_services.m_proxy->GetImageSurface(e.m_pathImageName);
                    else
                        surface = m_data->GetImage(e.m_pathImageName);
                    const int w = surface ? surface->GetWidth() : 0;
                    const int hgt = surface ? surface->GetHeight() : 0;
                    // Looks for a random opaque pixel to shift the target by. After 100 misses, or
                    // without an image, the target stays at the set point. The number of tries
                    // decides how many random values are used up, so the image also affects the
                    // emission's later particles.
                    for (int attempt = 0; w > 0 && hgt > 0 && attempt < 100; ++attempt) {
                        // u may be exactly 1: the last column and row, not one past.
                        const int px = std::min(FlatSaturateToInt(w * FlatDrawUnit(rand)), w - 1);
                        const int py = std::min(FlatSaturateToInt(hgt * FlatDrawUnit(rand)), hgt - 1);
                        if (IsOpaque(*surface, px, py)) {
                            target.x += static_cast<float>(px) * mpp;
                            target.y += static_cast<float>(py) * mpp;
                            break;
                        }
                    }
                }
                // In position mode 1 the target is relative to the source's current position, so
                // start and target move together.
                if (e.m_positionMode == 1) {
                    target.x += origin.x;
                    target.y += origin.y;
                    target.z += origin.z;
                }
                const float acc = e.m_acceleration * k;
                const double total = static_cast<double>(life) * spf;
                const double t = static_cast<double>(age) * spf;
                double q;
                // Only the sign of acc picks the easing. Halfway through life q is 0.25 when
                // speeding up, 0.75 when slowing down and 0.5 at constant speed. The age stays
                // below the life, so the end of the curve is not quite reached.
                if (acc > 0.0f)
                    q = (t / total) * (t / total);
                else if (acc < 0.0f)
                    q = 1.0 - ((total - t) / total) * ((total - t) / total);
                else
                    q = static_cast<double>(age) / life;
                // The position along the curve is passed in 1024ths: q = 0.25 becomes 256.
                const math::Vector3 point =
                    GetQuadraticBezierPointAtLength(s0, c1, target, FlatSaturateToInt(q * 1024.0));
                // The curve point is absolute and in pixels, while move is an offset in metres
                // from the birth point, as in the straight case; the key below scales both back by
                // ppm.
                move = {(point.x - s0.x) * mpp, (point.y - s0.y) * mpp, (point.z - s0.z) * mpp};
            } else {
                const float dist = FlatPathDistance(e, age, k, spf);
                move = {direction.x * dist, direction.y * dist, direction.z * dist};
            }

            // The pool grows on demand and its views are reused in later frames. Build runs once
            // per view, which is enough because Bind empties the pool when the emitter changes. A
            // depth set earlier has to be passed on here, since SetDepth reached only the views
            // that existed then.
            if (used >= static_cast<int>(m_particles.size())) {
                auto* view =
                    new CFlatSpriteView(m_services.m_engine, m_services.m_factory, m_services.m_graph,
                                        m_services.m_projection, m_services.m_proxy);
                view->Build(playMode, m_data, imageName, framesPerImage);
                if (m_depth >= 0)
                    view->SetDepth(m_depth);
                m_particles.push_back(view);
            }
            CFlatSpriteView* view = m_particles[static_cast<std::size_t>(used++)];
            CFlatKeyDataGraphic* key = m_scratch;
            // Clears what the fall or the previous particle left, including fields not set below.
            key->Reset();
            key->m_x = (offset.x + move.x) * ppm;
            key->m_y = (offset.y + move.y) * ppm;
            key->m_scaleX = scale.x;
            key->m_scaleY = scale.y;
            key->m_rotationX = rotation.x;
            key->m_rotationY = rotation.y;
            key->m_rotationZ = rotation.z;
            key->m_originX = originX;
            key->m_originY = originY;
            key->m_drawFilter = e.m_drawFilter;
            key->m_alpha = alpha;
            // Each particle folds into its own copy, so base stays the same for the rest of the
            // emission.
            CFlatKeyDataGraphicMatrix state = base;
            CFlatKeyDataGraphicMatrix::Combine(state, *key);
            // The view is given the particle's age instead of the layer's frame, so a stop-motion
            // picture plays from the particle's birth.
            view->Draw(age, m_shown, m_alphaClipper, state);
        }
    }
}

}  // namespace partsengine
