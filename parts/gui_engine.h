#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parts/activities/activity_data_list.h"
#include "parts/activities/activity_engine.h"
#include "parts/activities/activity_part_store.h"
#include "parts/flat/flat_engine.h"
#include "parts/drawing/pixel_library.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/motions/motion_data_int_list.h"
#include "parts/motions/motion_sound_list.h"
#include "parts/sounds/sound_manager.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/surface_source.h"

class IVMArray;

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
}  // namespace fileimage

namespace partsengine {

class CGUIView;

// The one object that owns the runtime of the 2D parts: the controller stack
// with every part, the message queue for the script, the engine-level motion
// (screen shake and timed sound cues), the Flat and activity engines, the
// part sounds and the adapters the parts draw through.
class CGUIEngine {
public:
    static constexpr int kNoiseSize = 1024;

    CGUIEngine();
    virtual ~CGUIEngine();
    CGUIEngine(const CGUIEngine&) = delete;
    CGUIEngine& operator=(const CGUIEngine&) = delete;

    // Takes the services; each failure shows its box and answers false,
    // leaving what was taken in place.
    bool Init();
    void Clear();

    // The per-frame step.
    void Update(std::int32_t frameTime, bool fast, bool conditionSwitch);

    // Engine motion as the script drives it.
    void BeginEngineMotion();
    void EndEngineMotion();
    bool IsEngineMotionPlaying() const;
    void FinishEngineMotion();
    void SetEngineMotionStep(std::int32_t step, bool fast);
    void AddScreenShake(std::int32_t amplitudeX, std::int32_t amplitudeY, std::int32_t start,
                        std::int32_t end);
    void AddSoundCue(std::int32_t soundNumber, std::int32_t time);
    void StashEngineMotion(bool stash);

    std::int32_t BeginMotion();
    void ClearMotion();
    bool AdvanceMotion(std::int32_t step, bool fast);
    static std::int32_t SampleShake(CMotionDataIntList& list, std::int32_t time,
                                    const std::vector<float>& table);

    // Input and controllers.
    void LatchInputState();
    void GetAllPartNumbers(std::vector<std::int32_t>& out) const { m_stack.CollectAllNumbers(out); }

    // Readers of the front message.
    void PopMessage();
    std::int32_t GetMessageVariableType(int index) const;
    std::int32_t GetMessageVariableInt(int index) const;
    float GetMessageVariableFloat(int index) const;
    bool GetMessageVariableBool(int index) const;
    std::string GetMessageVariableString(int index) const;

    // The part's view made the kind; null for a number the stack refuses.
    CGUIView* GetTypedView(std::int32_t number, int kind);

    // The screen shrunk by the divisor into a QNT file; false when the screen
    // could not be drawn or the file not written.
    bool SaveScreenThumbnail(const std::string& fileName, std::int32_t divisor);

    bool IsMotionOn() const { return m_motionOn; }
    std::int32_t GetMotionTime() const { return m_motionTime; }
    std::int32_t GetMotionEndTime() const { return m_motionEndTime; }
    const std::vector<float>& GetNoiseX() const { return m_noiseX; }
    const std::vector<float>& GetNoiseY() const { return m_noiseY; }
    CGUIMessageList& GetMessages() { return m_messages; }
    CGUIControllerStack& GetStack() { return m_stack; }
    CSoundManager& GetSoundManager() { return m_soundManager; }
    CSpriteEngineWrapper& GetSpriteEngine() { return m_spriteEngine; }
    CSurfaceSource& GetSurfaceFactory() { return m_surfaceFactory; }
    CPixelLibrary& GetGraph() { return m_graph; }
    CActivityEngine& GetActivityEngine() { return m_activityEngine; }

    // ---- Whole-state image (engine_state_image.h packs it into script arrays) ----
    // Engine motion, its lists and saved times, the controller stack (only
    // shown parts when asked), the message queue and the activity names.
    // False when the stack or the queue cannot write its piece.
    bool SaveStateImage(fileimage::CFileImageMaker& writer, bool shownOnly);
    // Clears the engine and the sprite engine's sprites first; a failed read
    // answers false at once and keeps what was read so far. The motion step
    // and the fast flag are not in the image and keep their values.
    bool LoadStateImage(fileimage::CFileImageAnalyser& reader);
    CActivityDataList& GetActivityList() { return m_activityList; }

    // ---- Activities: the engine-level entry points ----------------------------------
    // The activity list reaches the parts through the controller stack, so an
    // activity's parts are made in the current controller like any other.
    CActivityData* FindActivityData(const std::string& name) { return m_activityList.Find(name); }
    // The parts' user values in part-name order go into the array (left as it
    // is when there were none) and the parts and the activity go. False when
    // the name is unknown or the array cannot take the values.
    bool ReleaseActivity(const std::string& name, IVMArray* array);
    bool SaveActivityToArray(const std::string& name, IVMArray* array);
    // False for a name already used or an array that does not unpack.
    bool LoadActivityFromArray(IVMArray* array, const std::string& name);
    bool LoadActivityFile(const std::string& name, const std::string& fileName);
    bool SaveActivityFile(const std::string& name, const std::string& fileName);
    CFlatEngine& GetFlatEngine() { return m_flatEngine; }

private:
    // The controller stack as activities see it.
    class CStackPartStore : public IActivityPartStore {
    public:
        explicit CStackPartStore(CGUIControllerStack& stack) : m_stack(stack) {}
        bool Exists(std::int32_t number) override { return m_stack.Exists(number); }
        CGUIComponent* Get(std::int32_t number) override { return m_stack.Get(number); }
        std::int32_t AllocateNumber() override { return m_stack.AllocateNumber(); }
        void RemoveComponent(std::int32_t number) override { m_stack.RemoveComponent(number); }

    private:
        CGUIControllerStack& m_stack;
    };
    // ---- End of the activity entry points -------------------------------------------

private:
    bool m_motionOn = false;
    std::int32_t m_motionStep = 0;
    bool m_fast = false;
    std::int32_t m_speedFactor = 3;
    std::int32_t m_motionTime = 0;
    std::int32_t m_motionEndTime = 0;
    std::vector<std::int32_t> m_savedMotionTimes;
    std::vector<std::int32_t> m_savedEndTimes;
    CMotionDataIntList m_shakeXList;
    CMotionDataIntList m_shakeYList;
    std::vector<float> m_noiseX;
    std::vector<float> m_noiseY;
    CMotionDataIntList m_soundCueList;
    CMotionSoundList m_cuePlayer;
    CGUIMessageList m_messages;
    CGUIControllerStack m_stack;
    CSpriteEngineWrapper m_spriteEngine;
    CFlatEngine m_flatEngine;
    CActivityEngine m_activityEngine;
    CSurfaceSource m_surfaceFactory;
    CPixelLibrary m_graph;
    CSoundManager m_soundManager;
    // Named activities; the whole-state image keeps their names only.
    CActivityDataList m_activityList;
    // Activities' view of m_stack (declared after it).
    CStackPartStore m_activityParts{m_stack};
};

// The global engine: Create deletes the previous one and makes a new one.
bool Create();
// The teardown: the engine goes with all its parts, controllers and messages.
void Destroy();
CGUIEngine* GetEngine();

// The activity operations on the global engine; null or false without one.
CActivityData* FindActivityData(const std::string& name);
bool ReleaseActivity(const std::string& name, IVMArray* array);
bool SaveActivityToArray(const std::string& name, IVMArray* array);
bool LoadActivityFromArray(IVMArray* array, const std::string& name);

}  // namespace partsengine
