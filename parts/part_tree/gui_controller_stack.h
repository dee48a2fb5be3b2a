#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/alpha_clipper_manager.h"
#include "parts/part_tree/event_observer.h"

namespace partsengine {

class CFlatEngine;
class CPixelLibrary;
class CGUIComponent;
class CGUIController;
class CSoundManager;
class CSpriteEngineWrapper;
class CSurfaceSource;

// Every controller of the parts engine: the base controller, always there,
// and the stack of pushed ones, one of which is current and takes input.
// Finds and makes parts by number across them, hands out engine-allocated
// numbers, runs the per-frame update in layer order and reads and writes its
// piece of the whole-state image.
class CGUIControllerStack {
public:
    static constexpr std::int32_t kKeptNumberFloor = 1000000000;
    static constexpr std::int32_t kNumberBase = 1000001000;
    static constexpr std::int32_t kPushLimit = 10000;

    explicit CGUIControllerStack(IEventObserver* observer);
    virtual ~CGUIControllerStack();
    CGUIControllerStack(const CGUIControllerStack&) = delete;
    CGUIControllerStack& operator=(const CGUIControllerStack&) = delete;

    void Init(CFlatEngine* flatEngine, CSurfaceSource* factory, CSpriteEngineWrapper* engine, CPixelLibrary* graph,
              CSoundManager* soundManager);
    void Clear();

    // Numbers.
    std::int32_t AllocateNumber();
    virtual void ReleaseNumber(CGUIComponent* part);
    void ReleaseNumber(std::int32_t number);
    bool IsNumberUsed(std::int32_t number) const { return m_usedNumbers.count(number) != 0; }
    std::size_t GetUsedNumberCount() const { return m_usedNumbers.size(); }
    virtual CGUIComponent* MakeComponent();

    // Controllers.
    void PushController(std::int32_t number, int index);
    void PopController(int index, std::vector<std::int32_t>& userValues);
    int GetCurrentIndex() const;
    void SelectCurrent(std::int32_t number);
    CGUIController* GetTop();
    CGUIController* GetBase() const { return m_base; }
    CGUIController* GetCurrent() const { return m_current; }
    const std::vector<CGUIController*>& GetPushed() const { return m_pushed; }

    // Parts.
    bool Exists(std::int32_t number) const;
    // The part when a controller holds it (the base first, then the pushed
    // ones from the top down), else null; never makes one. One lookup a list.
    CGUIComponent* Find(std::int32_t number) const;
    CGUIComponent* Get(std::int32_t number);
    void RemoveComponent(std::int32_t number);
    void RemovePushedComponents(std::vector<std::int32_t>& userValues);
    void RemoveAllComponents(std::vector<std::int32_t>& userValues);
    bool SetReductionSize(int size);
    bool SetReduction(bool on);

    // Frame and input.
    void Update(std::int32_t elapsed, bool fast, bool conditionSwitch);
    void UpdateWithMotion(std::int32_t elapsed, bool fast, std::int32_t motionStep, bool motionFast,
                          bool conditionSwitch);
    void LatchAll();
    void UnlatchAll();
    void ResetInputState();
    std::int32_t GetInputLatchCount() const { return m_latchCount; }
    void SetInputLatchCount(std::int32_t count) { m_latchCount = count; }

    // Motions of every part of every controller.
    void BeginMotion();
    void ClearMotion();
    bool IsMotionPlaying() const;
    void FinishMotion();
    void StashMotion(bool stash);

    std::int32_t GetBackgroundClickSound() const { return m_backgroundClickSound; }
    void SetBackgroundClickSound(std::int32_t number) { m_backgroundClickSound = number; }

    bool Save(fileimage::CFileImageMaker& writer);
    bool SaveShown(fileimage::CFileImageMaker& writer);
    bool Load(fileimage::CFileImageAnalyser& reader);
    void CollectAllNumbers(std::vector<std::int32_t>& out) const;

private:
    CGUIController* NewController(std::int32_t number);
    // The pushed controller whose list has the part, from the top down.
    CGUIController* FindPushedOwner(std::int32_t number) const;
    CGUIController* GetInputController();
    void UpdateImpl(std::int32_t elapsed, bool fast, bool conditionSwitch, bool withMotion,
                    std::int32_t motionStep, bool motionFast);
    bool SaveImpl(fileimage::CFileImageMaker& writer, bool shownOnly);
    template <typename Visit>
    void ForEachController(Visit visit) const;
    void MarkUsed(std::int32_t number);

    std::int32_t m_keptNumberFloor = kKeptNumberFloor;
    std::int32_t m_numberBase = kNumberBase;
    std::int32_t m_pushLimit = kPushLimit;
    CGUIController* m_base = nullptr;
    std::vector<CGUIController*> m_pushed;
    // The frame's copies of the pushed layers and of a list's parts, kept so
    // that a frame allocates nothing; a frame started inside another finds
    // them taken and makes its own.
    std::vector<CGUIController*> m_framePushed;
    std::vector<CGUIComponent*> m_frameParts;
    CGUIController* m_current = nullptr;
    IEventObserver* m_observer;
    // Engine-allocated numbers in use. A set, not a table from the base: a
    // part numbered near 2^31 in a save must not make a table of gigabytes.
    std::set<std::int32_t> m_usedNumbers;
    std::int32_t m_backgroundClickSound = 0;
    std::int32_t m_latchCount = 0;
    CSpriteEngineWrapper* m_engine = nullptr;
    CFlatEngine* m_flatEngine = nullptr;
    CSurfaceSource* m_factory = nullptr;
    CPixelLibrary* m_graph = nullptr;
    CSoundManager* m_soundManager = nullptr;
    CAlphaClipperManager m_clippers;
};

}  // namespace partsengine
