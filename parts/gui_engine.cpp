/*
 * Ties the parts' controller stack to one motion clock shared by the screen shake, the sound cues
 * and the parts' own motions. Shakes and cues are collected first, BeginEngineMotion sorts them
 * and works out the end time, SetEngineMotionStep gives the step, and each Update then moves the
 * stack and the clock on by it until EndEngineMotion drops the lists. Stashing puts times and
 * lists aside, so another motion can run in between. The state image writes the motion, the stack
 * and the messages in one fixed order and reads them back in the same order.
 */
#include "parts/gui_engine.h"

#include <algorithm>
#include <memory>

#include "foundation/app.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/maths/m_rand.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/graph_interface.h"
#include "graphics/surface_factory.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller.h"
#include "parts/part_tree/gui_view.h"
#include "parts/part_tree/host_input.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/part_tree/gui_message_readers.h"

namespace partsengine {

namespace {

std::unique_ptr<CGUIEngine> g_engine;

// The sort is stable, so records with the same start keep the order in which they were added.
void SortByStart(CMotionDataIntList& list) {
    std::stable_sort(list.m_records.begin(), list.m_records.end(),
                     [](const CMotionDataInt& a, const CMotionDataInt& b) { return a.m_start < b.m_start; });
}

// Takes the running maximum as an argument so that calls can be chained over several lists; an
// empty list hands it back unchanged.
std::int32_t LatestEnd(const CMotionDataIntList& list, std::int32_t latest) {
    for (const CMotionDataInt& record : list.m_records)
        latest = std::max(latest, record.m_end);
    return latest;
}

void StashList(CMotionDataIntList& list, bool stash) {
    if (stash) {
        // An empty list is pushed as well, so each stash adds one level to every list and a later
        // restore takes matching levels from all of them.
        list.m_saved.push_back(list.m_records);
        list.m_records.clear();
    } else if (!list.m_saved.empty()) {
        list.m_records = std::move(list.m_saved.back());
        list.m_saved.pop_back();
    }
}

// The screen offset every sprite is drawn with (the screen shake).
void SetDrawOffset(int x, int y) {
    if (chipmunk::CTrelEngine* engine = chipmunk::GetEngine()) {
        engine->GetModel().m_drawOffsetX = x;
        engine->GetModel().m_drawOffsetY = y;
    }
}

// Keeps the low 32 bits, so a sum past the range wraps instead of being a signed overflow:
// 2147483647 + 1 arrives here as 2147483648 and leaves as -2147483648.
std::int32_t Wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

bool Create() {
    // The old engine is destroyed before the new one is built; assigning alone would have both
    // alive for a moment. While the old one is being torn down, GetEngine already answers null.
    g_engine.reset();
    g_engine = std::make_unique<CGUIEngine>();
    return true;
}

void Destroy() {
    g_engine.reset();
}

// Null before Create and after Destroy, so callers have to check it.
CGUIEngine* GetEngine() {
    return g_engine.get();
}

CGUIEngine::CGUIEngine() : m_noiseX(kNoiseSize), m_noiseY(kNoiseSize), m_stack(&m_messages) {
    m_activityList.SetEngine(&m_activityEngine);
    // Seed 0: the same shake in every run.
    math::CMRand random;
    // Both loops draw from this one generator, so the Y table carries on where the X table
    // stopped. Swapping the loops or drawing a number in between would change the shakes.
    random.SetSeed(0);
    for (float& value : m_noiseX)
        value = static_cast<float>(math::WordToOpenUnit(random.NextUInt()));
    for (float& value : m_noiseY)
        value = static_cast<float>(math::WordToOpenUnit(random.NextUInt()));
}

// The order matters: the parts go while the adapters still hold their services, and the cue player
// is emptied while the sound manager still exists. m_soundManager is declared after m_cuePlayer
// and is therefore destroyed before it.
CGUIEngine::~CGUIEngine() {
    Clear();
    m_cuePlayer.Build(CMotionDataIntList(), &m_soundManager);
    m_graph.SetGraph(nullptr);
    m_surfaceFactory.SetFactory(nullptr);
}

bool CGUIEngine::Init() {
    // Emptied before the lookup, so a repeated Init that fails here does not go on with the
    // earlier factory. The graph below is handled the same way.
    m_surfaceFactory.SetFactory(nullptr);
    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    if (!factory)
        return usernotice::ErrorBox("%s", common::SJ("サーフェスファクトリの初期化に失敗しました").c_str());
    m_surfaceFactory.SetFactory(factory);

    m_graph.SetGraph(nullptr);
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    auto* graph = mainSystem ? static_cast<IGraph*>(mainSystem->QueryInterface(graph::kIID_IGraph)) : nullptr;
    if (!graph)
        return usernotice::ErrorBox("%s", common::SJ("グラフィックライブラリの初期化に失敗しました").c_str());
    // The adapter releases what it holds; the built-in library's counts are
    // no-ops, so taking it without a reference is safe.
    m_graph.SetGraph(graph);

    if (!m_flatEngine.Init())
        return usernotice::ErrorBox("%s", common::SJ("フラットエンジンの初期化に失敗しました").c_str());
    if (!m_activityEngine.Init())
        return usernotice::ErrorBox("%s", common::SJ("アクティビティエンジンの初期化に失敗しました").c_str());
    // The activity list (with its pointer to the activity engine) comes with
    // the activities themselves.
    m_stack.Init(&m_flatEngine, &m_surfaceFactory, &m_spriteEngine, &m_graph, &m_soundManager);
    return true;
}

// LoadStateImage relies on the saved times being emptied here, because ReadTimes appends to the
// vectors it is given.
void CGUIEngine::Clear() {
    m_stack.Clear();
    m_messages.GetMessages().clear();
    m_savedMotionTimes.clear();
    m_savedEndTimes.clear();
    m_motionOn = false;
}

void CGUIEngine::Update(std::int32_t frameTime, bool fast, bool conditionSwitch) {
    if (!m_motionOn) {
        m_stack.Update(frameTime, fast, conditionSwitch);
        return;
    }
    // The stack moves first, then the engine's own shake and cues. The step is not used up: a step
    // of 16 set once moves the motion by 16 on every Update until another is set.
    m_stack.UpdateWithMotion(frameTime, fast, m_motionStep, m_fast, conditionSwitch);
    AdvanceMotion(m_motionStep, m_fast);
}

// ---- Engine motion -------------------------------------------------------------------

void CGUIEngine::BeginEngineMotion() {
    if (m_motionOn)
        return;
    m_motionOn = true;
    // Motion stands still at time 0 until SetEngineMotionStep is called, and a step set before
    // this point is lost.
    m_motionStep = 0;
    m_fast = false;
    m_motionTime = 0;
    // Covers the engine's own shakes and cues only; the parts' motions are asked about separately
    // in IsEngineMotionPlaying.
    m_motionEndTime = BeginMotion();
    m_stack.BeginMotion();
}

void CGUIEngine::EndEngineMotion() {
    if (!m_motionOn)
        return;
    m_motionOn = false;
    m_motionStep = 0;
    m_fast = false;
    ClearMotion();
    m_stack.ClearMotion();
    m_motionTime = 0;
    m_motionEndTime = 0;
}

bool CGUIEngine::IsEngineMotionPlaying() const {
    if (!m_motionOn)
        return false;
    // The end itself counts as over. With an end time of 500 the engine still plays at 499, while
    // at 500 the answer depends on the stack alone.
    if (m_motionTime < m_motionEndTime)
        return true;
    return m_stack.IsMotionPlaying();
}

// Drops the engine's shakes and cues and has the stack finish its motions, but motion mode stays
// on; EndEngineMotion is what leaves it.
void CGUIEngine::FinishEngineMotion() {
    if (!m_motionOn)
        return;
    ClearMotion();
    m_stack.FinishMotion();
}

void CGUIEngine::SetEngineMotionStep(std::int32_t step, bool fast) {
    m_motionStep = step;
    m_fast = fast;
}

void CGUIEngine::AddScreenShake(std::int32_t amplitudeX, std::int32_t amplitudeY, std::int32_t start,
                                std::int32_t end) {
    // Both axes get a record even when one amplitude is 0. Sorting and the end time are settled in
    // BeginMotion, so records may be added in any order before it, but one added later is left out
    // of both.
    m_shakeXList.Add(CMotionDataInt(amplitudeX, 0, start, end, ""));
    m_shakeYList.Add(CMotionDataInt(amplitudeY, 0, start, end, ""));
}

void CGUIEngine::AddSoundCue(std::int32_t soundNumber, std::int32_t time) {
    // Start and end are the same moment, so a cue counts towards the motion's length: one at 800
    // keeps the motion going until 800 even if the last shake ends at 500.
    m_soundCueList.Add(CMotionDataInt(soundNumber, soundNumber, time, time, ""));
}

// Answers the latest end over all three lists, never below 0: shakes ending at 300 and 500 with a
// cue at 800 give 800, and empty lists give 0. The cues are sorted before the player is built, so
// it receives them in time order.
std::int32_t CGUIEngine::BeginMotion() {
    SortByStart(m_shakeXList);
    SortByStart(m_shakeYList);
    const std::int32_t shakeEnd = LatestEnd(m_shakeYList, LatestEnd(m_shakeXList, 0));
    SortByStart(m_soundCueList);
    m_cuePlayer.Build(m_soundCueList, &m_soundManager);
    const std::int32_t cueEnd = LatestEnd(m_soundCueList, 0);
    return std::max(shakeEnd, cueEnd);
}

void CGUIEngine::ClearMotion() {
    m_shakeXList.m_records.clear();
    m_shakeYList.m_records.clear();
    // Without this the screen would stay displaced by the last shake sample, since nothing else
    // recalculates the offset once motion is off.
    SetDrawOffset(0, 0);
    m_cuePlayer.Build(CMotionDataIntList(), &m_soundManager);
    m_soundCueList.m_records.clear();
}

// A fast step is multiplied by m_speedFactor, so 16 becomes 48. Both sums are done in 64 bits and
// then wrapped. The result is the cue player's answer, which Update ignores.
bool CGUIEngine::AdvanceMotion(std::int32_t step, bool fast) {
    if (fast)
        step = Wrap(static_cast<std::int64_t>(step) * m_speedFactor);
    m_motionTime = Wrap(static_cast<std::int64_t>(m_motionTime) + step);
    const std::int32_t shakeY = SampleShake(m_shakeYList, m_motionTime, m_noiseY);
    const std::int32_t shakeX = SampleShake(m_shakeXList, m_motionTime, m_noiseX);
    SetDrawOffset(shakeX, shakeY);
    return m_cuePlayer.Update(m_motionTime);
}

std::int32_t CGUIEngine::SampleShake(CMotionDataIntList& list, std::int32_t time,
                                     const std::vector<float>& table) {
    // The same noise walk as a part's own shake.
    return CGUIModel::SampleShake(list, time, table);
}

// Sets a running motion aside and brings it back later. A motion stashed at 120 of 500 leaves both
// times at 0 for the next one; once that has ended, restoring continues at 120 of 500. Levels
// nest, the latest stash coming back first. The step and the fast flag are not stashed.
void CGUIEngine::StashEngineMotion(bool stash) {
    if (stash == !m_motionOn)
        return;  // stash while off, or restore while playing: nothing at all
    if (stash) {
        m_motionOn = false;
        m_savedMotionTimes.push_back(m_motionTime);
        m_savedEndTimes.push_back(m_motionEndTime);
        m_motionTime = 0;
        m_motionEndTime = 0;
    } else {
        m_motionOn = true;
        if (!m_savedMotionTimes.empty()) {
            m_motionTime = m_savedMotionTimes.back();
            m_savedMotionTimes.pop_back();
        }
        if (!m_savedEndTimes.empty()) {
            m_motionEndTime = m_savedEndTimes.back();
            m_savedEndTimes.pop_back();
        }
    }
    // The lists move together with the times above; leaving one out would pair a restored time
    // with another motion's records.
    StashList(m_shakeXList, stash);
    StashList(m_shakeYList, stash);
    StashList(m_soundCueList, stash);
    m_stack.StashMotion(stash);
    // Needed in both directions: a stashed shake must not leave its offset behind, and a restored
    // one gets its offset from the next AdvanceMotion.
    SetDrawOffset(0, 0);
}

// ---- Input ---------------------------------------------------------------------------

void CGUIEngine::LatchInputState() {
    // With the count at 0 the parts are latched straight away; from 1 on the earlier latch is
    // undone first.
    if (m_stack.GetInputLatchCount() >= 1)
        m_stack.UnlatchAll();
    m_stack.LatchAll();
    m_stack.SetInputLatchCount(m_stack.GetInputLatchCount() + 1);
}

// ---- Messages ------------------------------------------------------------------------

// One set of queue readers serves the engine and the script library.
void CGUIEngine::PopMessage() {
    // The namespace has to be spelled out here and in the readers below, because the plain name
    // would find the member function itself.
    partsengine::PopMessage(m_messages);
}

std::int32_t CGUIEngine::GetMessageVariableType(int index) const {
    return partsengine::GetMessageVariableType(m_messages, index);
}

std::int32_t CGUIEngine::GetMessageVariableInt(int index) const {
    return partsengine::GetMessageVariableInt(m_messages, index);
}

float CGUIEngine::GetMessageVariableFloat(int index) const {
    return partsengine::GetMessageVariableFloat(m_messages, index);
}

bool CGUIEngine::GetMessageVariableBool(int index) const {
    return partsengine::GetMessageVariableBool(m_messages, index);
}

std::string CGUIEngine::GetMessageVariableString(int index) const {
    return partsengine::GetMessageVariableString(m_messages, index);
}

// ---- Typed views ---------------------------------------------------------------------

CGUIView* CGUIEngine::GetTypedView(std::int32_t number, int kind) {
    CGUIComponent* part = m_stack.Get(number);
    return part ? part->MakeView(kind) : nullptr;
}

// ---- Thumbnail -----------------------------------------------------------------------

bool CGUIEngine::SaveScreenThumbnail(const std::string& fileName, std::int32_t divisor) {
    // A divisor of 0 or below counts as 1, which also keeps the divisions below from dividing by
    // zero.
    divisor = std::max(divisor, 1);
    int width = 0;
    int height = 0;
    GetHostInput().GetScreenSize(width, height);
    // A side that would shrink to nothing counts as success with no file written: 800 by 600 with
    // divisor 700 gives a height of 0.
    if (width < 1 || height < 1 || width / divisor < 1 || height / divisor < 1)
        return true;  // nothing to save
    // Division rounds down, so 1280 by 720 with divisor 3 gives 426 by 240. The resize below still
    // takes the whole screen as its source, so the remainder is squeezed in and not cut off.
    const int smallWidth = width / divisor;
    const int smallHeight = height / divisor;

    CLLSprite screen(&m_spriteEngine, &m_surfaceFactory, &m_graph);
    if (!screen.CreateSurface(width, height) || !screen.FillWithAlpha(0, 0, width, height, 0, 0, 0, 0))
        return false;
    // Hidden before the view is drawn into it, so that this helper sprite is not itself one of the
    // shown sprites.
    if (chipmunk::CSprite* sprite = screen.GetSprite())
        sprite->m_shown = false;
    if (!chipmunk::DrawViewToSprite(screen.GetNumber()))
        return false;

    CLLSprite thumbnail(&m_spriteEngine, &m_surfaceFactory, &m_graph);
    if (!thumbnail.CreateSurface(smallWidth, smallHeight))
        return false;
    if (chipmunk::CSprite* sprite = thumbnail.GetSprite())
        sprite->m_shown = false;
    ISurface* target = thumbnail.GetWritableSurface();
    ISurface* source = screen.GetSurface();
    if (!target || !source)
        return false;
    if (IGraph* graph = m_graph.GetGraph())
        graph->ResizeAreaAverage(target, 0, 0, smallWidth, smallHeight, source, 0, 0, width, height);
    return m_spriteEngine.SaveSpriteCG(thumbnail.GetNumber(), fileName);
}

// ---- Whole-state image ---------------------------------------------------------------

namespace {

// Writes the count, then the times from the oldest stash to the latest, so after ReadTimes the
// back of the vector is again the one to restore first.
void WriteTimes(fileimage::CFileImageMaker& writer, const std::vector<std::int32_t>& times) {
    writer.WriteInt(static_cast<std::int32_t>(times.size()));
    for (std::int32_t time : times)
        writer.WriteInt(time);
}

// A count of 0 or below is an empty list. Each value is read before it is
// stored, so a huge count in a short image fails at the end of the bytes.
bool ReadTimes(fileimage::CFileImageAnalyser& reader, std::vector<std::int32_t>& times) {
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t time = 0;
        if (!reader.ReadInt(time))
            return false;
        times.push_back(time);
    }
    return true;
}

// The graphics engine lets go of textures and buffers no sprite uses any more.
void DropUnusedGraphicsObjects() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return;
    auto* engine = static_cast<IGraphEngine*>(mainSystem->QueryInterface(mainsystem::kIID_IGraphEngine));
    if (!engine)
        return;
    engine->DropUnusedObjects();
    // The interface is needed for this one call only, so the reference is given back at once.
    engine->Release();
}

}  // namespace

// The pieces carry no labels here, so any change of order or size has to be made in LoadStateImage
// too. On failure the bytes written so far stay in the writer.
bool CGUIEngine::SaveStateImage(fileimage::CFileImageMaker& writer, bool shownOnly) {
    writer.GetVector().push_back(m_motionOn ? 1 : 0);
    writer.WriteInt(m_motionTime);
    writer.WriteInt(m_motionEndTime);
    m_shakeXList.Save(writer);
    m_shakeYList.Save(writer);
    m_soundCueList.Save(writer);
    WriteTimes(writer, m_savedMotionTimes);
    WriteTimes(writer, m_savedEndTimes);
    if (!(shownOnly ? m_stack.SaveShown(writer) : m_stack.Save(writer)))
        return false;
    if (!m_messages.Save(writer))
        return false;
    m_activityList.SaveNames(writer);
    return true;
}

bool CGUIEngine::LoadStateImage(fileimage::CFileImageAnalyser& reader) {
    // The parts go first, then the remaining sprites, and only then are unused graphics objects
    // dropped; done earlier, textures still held by those sprites would be kept.
    Clear();
    if (chipmunk::CTrelEngine* sprites = chipmunk::GetEngine())
        sprites->GetCurrentSprites().Clear();
    DropUnusedGraphicsObjects();

    std::uint8_t motionOn = 0;
    if (!reader.ReadBytes(&motionOn, 1))
        return false;
    // Only the value 1 means on; any other byte is read as off.
    m_motionOn = motionOn == 1;
    if (!reader.ReadInt(m_motionTime) || !reader.ReadInt(m_motionEndTime))
        return false;
    // The lists and the motion time have to be in place before the cue player is built from them
    // below.
    if (!m_shakeXList.Load(reader) || !m_shakeYList.Load(reader) || !m_soundCueList.Load(reader))
        return false;
    if (!ReadTimes(reader, m_savedMotionTimes) || !ReadTimes(reader, m_savedEndTimes))
        return false;
    // Cues before the stored time have already played.
    if (m_motionOn)
        m_cuePlayer.BuildFrom(m_motionTime, m_soundCueList, &m_soundManager);
    if (!m_stack.Load(reader) || !m_messages.Load(reader))
        return false;
    return m_activityList.LoadNames(reader);
}

// ---- Activities: the engine-level entry points ----------------------------------------

bool CGUIEngine::ReleaseActivity(const std::string& name, IVMArray* array) {
    return m_activityList.ReleaseActivity(name, &m_activityParts, array);
}

bool CGUIEngine::SaveActivityToArray(const std::string& name, IVMArray* array) {
    return m_activityList.SaveToArray(name, &m_activityParts, array);
}

bool CGUIEngine::LoadActivityFromArray(IVMArray* array, const std::string& name) {
    // A null array is turned down here, before the list is asked to unpack it.
    return array && m_activityList.LoadFromArray(array, name, &m_activityParts);
}

bool CGUIEngine::LoadActivityFile(const std::string& name, const std::string& fileName) {
    return m_activityList.LoadFile(name, fileName, &m_activityParts);
}

bool CGUIEngine::SaveActivityFile(const std::string& name, const std::string& fileName) {
    return m_activityList.SaveFile(name, fileName, &m_activityParts);
}

CActivityData* FindActivityData(const std::string& name) {
    CGUIEngine* engine = GetEngine();
    return engine ? engine->FindActivityData(name) : nullptr;
}

bool ReleaseActivity(const std::string& name, IVMArray* array) {
    CGUIEngine* engine = GetEngine();
    // False stands both for a missing engine and for a release the engine refused, so a caller
    // cannot tell them apart.
    return engine && engine->ReleaseActivity(name, array);
}

bool SaveActivityToArray(const std::string& name, IVMArray* array) {
    CGUIEngine* engine = GetEngine();
    return engine && engine->SaveActivityToArray(name, array);
}

bool LoadActivityFromArray(IVMArray* array, const std::string& name) {
    CGUIEngine* engine = GetEngine();
    return engine && engine->LoadActivityFromArray(array, name);
}

// ---- End of the activity entry points ------------------------------------------------

}  // namespace partsengine
