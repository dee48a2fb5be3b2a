#pragma once

#include <string>
#include <vector>

#include "parts/flat/flat_graphic_layer.h"
#include "parts/flat/flat_view_services.h"

namespace partsengine {

class CFlatData;
class CFlatEmitterData;
class CFlatKeyDataGraphic;
class CFlatSpriteView;

// The particles of an emitter layer. No particle is kept: every drawn frame
// recomputes each living one from a generator seeded by its emission frame,
// so seeking and redrawing show the same picture. Only the source's
// transform chain of each processed frame is kept, for particles that stay
// where they were emitted.
class CFlatEmitterView : public IFlatGraphicLayer {
public:
    // One draw places at most this many particles; no real effect reaches it.
    static constexpr int kMaxParticles = 65536;

    explicit CFlatEmitterView(const CFlatViewServices& services);
    CFlatEmitterView(const CFlatEmitterView&) = delete;
    CFlatEmitterView& operator=(const CFlatEmitterView&) = delete;

    int AddRef() override { return ++m_refs; }
    int Release() override;
    // Forwarded to the source.
    CFlatKeyDataGraphic* GetKey(int frame) override;
    IFlatGraphicLayer* GetParent() override;
    int GetFrame() override;
    int GetStartFrame() override;
    int GetFrameCount() override;

    void Bind(CFlatData* data, CFlatEmitterData* emitter);
    // Processes frame F of the source (its layer view) and, with draw, shows
    // the particles living at F.
    void Update(int frame, IFlatGraphicLayer* source, bool shown, int alphaClipper, bool draw);
    void HideAll();
    // Whether Update with the frame would change nothing: unbound, hidden
    // (it only hides its sprites again), before the source's start frame
    // `sourceStart`, or the frame already processed.
    bool IsResting(int frame, bool shown, int sourceStart) const;
    void SetDepth(int depth);
    // Gives each particle sprite named so the image now found under the name.
    void ApplyImageProxy(const std::string& name);
    void CollectSpriteNumbers(std::vector<int>& numbers) const;

    std::size_t GetHistorySize() const { return m_historyCount; }
    int GetParticleViewCount() const { return static_cast<int>(m_particles.size()); }

private:
    using Chain = std::vector<CFlatKeyDataGraphic*>;

    ~CFlatEmitterView() override;
    void Clear();
    bool CaptureHistory();
    void DrawParticles(int frame);
    static void ReleaseChain(Chain& chain);
    // The chain the age-th newest processed frame left (0: the newest).
    const Chain& HistoryAt(std::size_t age) const;
    // Drops the oldest chain, keeping its storage for a later one.
    void DropOldest();
    // The slot the next chain goes into, empty, with its storage kept.
    Chain& PushChain();

    int m_refs = 1;
    CFlatViewServices m_services;
    CFlatData* m_data = nullptr;
    CFlatEmitterData* m_emitter = nullptr;
    std::vector<CFlatSpriteView*> m_particles;
    int m_lastFrame = -1;
    std::vector<int> m_schedule;
    // The count and span m_schedule was made for: it is made again only
    // when they change, so a steady frame allocates nothing.
    int m_scheduleCount = -1;
    int m_scheduleSpan = -1;
    IFlatGraphicLayer* m_source = nullptr;
    // The chains of processed frames, a ring whose slots (and the storage
    // of their vectors) are reused: m_historyCount of them from m_historyHead.
    std::vector<Chain> m_history;
    std::size_t m_historyHead = 0;
    std::size_t m_historyCount = 0;
    // The chain of the frame being processed, gathered before it is kept.
    Chain m_live;
    bool m_shown = true;
    int m_alphaClipper = 0;
    int m_depth = -1;
    // The one key folded into each particle's state, kept so a draw allocates nothing.
    CFlatKeyDataGraphic* m_scratch;
};

}  // namespace partsengine
