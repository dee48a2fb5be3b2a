#pragma once

#include <vector>

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class C2DDetection;
class CGameTextureManager;
class CInstance;
class CResourceManager;

// The instances of one scene, numbered by their slot: slot i holds instance
// number i (null when free), and the list owns one reference to each. New
// instances take the list's worker threads, background flag and managers.
// Window thread only.
class CInstanceList {
public:
    CInstanceList() = default;
    virtual ~CInstanceList();
    CInstanceList(const CInstanceList&) = delete;
    CInstanceList& operator=(const CInstanceList&) = delete;

    // A new instance set up from the list, not yet in a slot.
    CInstance* NewInstance(C2DDetection* ground);
    // A new instance in the lowest free slot, else a new slot; its number.
    int Add(C2DDetection* ground);
    // Drops the list's reference to instance n and frees its slot.
    void Release(int n);
    void Clear();
    // One model step: both motion states of every instance advance by the
    // elapsed time (times the time scale for time-scaled instances), then
    // its pose.
    bool Update(int elapsed, int timeScale);
    bool IsLoading() const;

    // Slot count (int), each slot as byte 1 and the instance's image or byte
    // 0, then the background flag (one byte).
    bool SaveState(fileimage::CFileImageMaker& maker) const;
    // Reuses the instances already in their slots. A negative slot count, or
    // one with more slots than bytes left, fails before anything changes.
    bool LoadState(fileimage::CFileImageAnalyser& analyser, C2DDetection* ground);

    // Instance n, or null for a free slot or a number outside the list.
    CInstance* GetInstance(int n) const;
    int GetCount() const { return static_cast<int>(m_instances.size()); }

    void SetWorkerThreads(thread::CWorkerThreadManager* workers) { m_workers = workers; }
    void SetBackground(bool background) { m_background = background; }
    bool GetBackground() const { return m_background; }
    void SetResourceManager(CResourceManager* manager) { m_resourceManager = manager; }
    void SetTextureManager(CGameTextureManager* manager) { m_textureManager = manager; }

private:
    void ReleaseSlot(std::size_t slot);

    std::vector<CInstance*> m_instances;
    thread::CWorkerThreadManager* m_workers = nullptr;
    bool m_background = true;
    CResourceManager* m_resourceManager = nullptr;
    CGameTextureManager* m_textureManager = nullptr;
};

}  // namespace sealengine
