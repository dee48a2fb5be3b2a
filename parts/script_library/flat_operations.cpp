/*
 * Lets scripts load, play, seek and query the Flat animation in a state slot of a part, and
 * replace its images and sounds. The rows go from part to slot to Flat sprite, and from there to
 * its view, root layer and data, with null passed along so that a gap anywhere ends in the row's
 * default. Asking for the sprite makes the slot a Flat one, so even reading rows can change the
 * slot. Replacements are kept in the sprite's proxy data and then applied by name. The exported
 * getters at the end share these helpers with the tables.
 */
#include "parts/script_library/flat_operations.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/flat/flat_view.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/script_library/part_operation.h"
#include "parts/script_library/sprite_operations.h"
#include "parts/widgets/gui_parts_view.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;
using Arrays = CSubOperationArrays;

// The slot made a Flat sprite; null without a part, a parts view or a state in 0..3.
CFlatSprite* Flat(CGUIComponent* part, int state) {
    // No range test here: the state goes to the slots as given, and GetFlatSprite answers for a
    // bad one.
    CLLParts* slots = GetPartsViewSlots(part);
    return slots ? slots->GetFlatSprite(state) : nullptr;
}

// The parts view, when the slot can be made a Flat sprite.
CGUIPartsView* PartsView(CGUIComponent* part, int state) {
    // Called for its effect as well as its answer, since the slot becomes a Flat sprite before the
    // view is handed out. The use of `part` below relies on Flat giving null for a null part.
    if (!Flat(part, state))
        return nullptr;
    return dynamic_cast<CGUIPartsView*>(part->MakePartsView());
}

// Takes null and gives null, as Root and Data do, so the callers can nest these calls and test
// just the final result.
CFlatView* View(CFlatSprite* sprite) {
    return sprite ? sprite->GetView() : nullptr;
}

CFlatLayerView* Root(CFlatSprite* sprite) {
    CFlatView* view = View(sprite);
    return view ? view->GetRootLayerView() : nullptr;
}

CFlatData* Data(CFlatSprite* sprite) {
    CFlatView* view = View(sprite);
    return view ? view->GetData() : nullptr;
}

// Builds the full name list on each call and picks one entry, so walking through n names builds
// the list n times. In a list of two names, index 1 is the last; index 2 and -1 give an empty
// text, as does a sprite without data.
std::string NameAt(CFlatSprite* sprite, int index, bool images) {
    CFlatData* data = Data(sprite);
    if (!data || index < 0)
        return "";
    std::vector<std::string> names;
    if (images)
        data->GetImageNameList(names);
    else
        data->GetSoundNameList(names);
    return static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)] : "";
}

// A null element and a null text both read as empty, so callers can build strings from the result
// without a test.
std::string ElementText(const Arrays& e, int k) {
    const char* text =
        e.m_strings[static_cast<std::size_t>(k)] ? e.m_strings[static_cast<std::size_t>(k)]->Get() : nullptr;
    return text ? text : "";
}

// A null element is passed over and the text is dropped.
void SetElementText(Arrays& e, int k, const std::string& text) {
    if (IString* s = e.m_strings[static_cast<std::size_t>(k)])
        s->Set(text.c_str());
}

// ---- Operation rows: the Flat sprite of the part's slot (null: no part or
// no slot), the state in the slot after the values ----

// Stop or resume; true whenever the sprite has its view.
template <bool Stopped>
void SetFlatStopped(const CLibraryCall& a) {
    // Both rows, 310 and 311, have the state in slot 1. The answer is true even when the animation
    // was already stopped or running as asked.
    CFlatView* v = View(Flat(PartOf(a), a.Int(1)));
    if (v)
        v->m_stopped = Stopped;
    a.SetBool(v != nullptr);
}

// The state's slot depends on how many values a row has: 1 when there are none, 5 for the clip
// rectangle with its four.
constexpr std::array<kolm3vm::SLibraryFunction, 15> kOperations = {{
    {303, "SetPartsFlat",
     [](const CLibraryCall& a) {
         CFlatSprite* s = Flat(PartOf(a), a.Int(2));
         a.SetBool(s && s->SetFlatName(a.Text(1)));
     }},
    {304, "IsPartsFlatPlaybackEnd",
     [](const CLibraryCall& a) {
         // The state is used twice, first to make the slot a Flat one and then to tell the view
         // which slot is meant.
         CGUIPartsView* v = PartsView(PartOf(a), a.Int(1));
         a.SetBool(v && v->IsFlatPlaybackEnd(a.Int(1)));
     }},
    {305, "GetPartsFlatCurrentFrame",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         a.SetInt(GetPartsFlatCurrentFrame(p, a.Int(1)));
     }},
    {306, "RestartPartsFlat",
     [](const CLibraryCall& a) {
         CFlatSprite* s = Flat(PartOf(a), a.Int(1));
         if (s)
             s->Restart();
         // True says that the slot has its sprite, not that an animation was loaded to restart.
         a.SetBool(s != nullptr);
     }},
    {307, "JumpPartsFlatToEnd",
     [](const CLibraryCall& a) {
         CFlatLayerView* root = Root(Flat(PartOf(a), a.Int(1)));
         a.SetBool(root && root->JumpToEnd());
     }},
    // True even when a negative value has the rectangle ignored.
    {308, "SetPartsFlatClipRect",
     [](const CLibraryCall& a) {
         CFlatSprite* s = Flat(PartOf(a), a.Int(5));
         if (s)
             s->SetClipRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4));
         a.SetBool(s != nullptr);
     }},
    {309, "SetPartsFlatStopped",
     [](const CLibraryCall& a) {
         CFlatSprite* s = Flat(PartOf(a), a.Int(2));
         // The name is set before the flag, so the flag lands on the view the sprite has after
         // loading. The result is that of the loading alone; a sprite without a view afterwards
         // still answers true.
         const bool loaded = s && s->SetFlatName(a.Text(1));
         if (loaded && View(s))
             View(s)->m_stopped = true;
         a.SetBool(loaded);
     }},
    {310, "StopPartsFlat", &SetFlatStopped<true>},
    {311, "ResumePartsFlat", &SetFlatStopped<false>},
    {312, "SeekPartsFlat",
     [](const CLibraryCall& a) {
         // Slot 1 is the frame and slot 2 the state; the view's call takes them the other way
         // round.
         CGUIPartsView* v = PartsView(PartOf(a), a.Int(2));
         a.SetBool(v && v->SeekFlatFrame(a.Int(2), a.Int(1)));
     }},
    {313, "GetPartsFlatEndFrame",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         a.SetInt(GetPartsFlatEndFrame(p, a.Int(1)));
     }},
    // The engine's Flat engine: slot 0 is a file name, not a part.
    {314, "ExistsFlatFile",
     [](const CLibraryCall& a) {
         CGUIEngine* engine = GetEngine();
         a.SetBool(engine && engine->GetFlatEngine().ExistsFlat(a.Text(0)));
     }},
    // Without a part the variable keeps its text.
    {315, "GetPartsFlatInfoText",
     [](const CLibraryCall& a) {
         if (CGUIPartsView* v = PartsView(PartOf(a), a.Int(2)))
             a.SetRefText(1, v->GetFlatInfoText(a.Int(2)));
     }},
    {316, "SetPartsFlatImageProxy",
     [](const CLibraryCall& a) {
         CFlatSprite* s = Flat(PartOf(a), a.Int(3));
         // View gives null for a null sprite, so this one test covers both the sprite and its
         // view.
         if (View(s)) {
             // The replacement is recorded first and applied second, because ApplyImageProxy is
             // given just the image's name and not the new CG. In the other order the new entry
             // would not be there yet when it is applied.
             const std::string image = a.Text(1);
             s->GetProxyData().SetImageCG(a.Text(2), image);
             s->ApplyImageProxy(image);
         }
     }},
    {317, "SetPartsFlatSoundProxy",
     [](const CLibraryCall& a) {
         CFlatSprite* s = Flat(PartOf(a), a.Int(3));
         if (View(s)) {
             const std::string sound = a.Text(1);
             // Same order as for images: record the sound number under the name, then apply by
             // that name.
             s->GetProxyData().SetSound(sound, a.Int(2));
             s->ApplySoundProxy(sound);
         }
     }},
}};

// ---- Sub-operation rows: the Flat sprite of the state in I1 (I2 where I1
// is an index), 0 or an empty text out without it ----

CFlatSprite* FlatOf(Arrays& e, int stateElement) {
    // Element 1 is the usual place of the state; the two name rows, 146 and 151, pass 2 because
    // their index comes first.
    CGUIComponent* p = PartOf(e);
    return Flat(p, IntAt(e, stateElement));
}

// A count of the animation's data into I2.
template <int (CFlatData::*Count)() const>
void FlatCountOut(Arrays& e) {
    CFlatSprite* s = FlatOf(e, 1);
    // 0 is given without a sprite and without data alike. Row 157 uses this for the frame rate
    // too, since it needs the same path and the same fallback.
    IntAt(e, 2) = s ? (Data(s) ? (Data(s)->*Count)() : 0) : 0;
}

// The numbers go from 143 straight to 145, so a row's place in the array is not its number minus
// 142. Look rows up by number, not by offset.
constexpr std::array<SSubOperation, 15> kSubOperations = {{
    {142, "GetPartsFlatName", 2, 0, 1,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         SetElementText(e, 0, GetPartsFlatName(p, IntAt(e, 1)));
     }},
    {143, "IsPartsFlatStopped", 3, 0, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         IntAt(e, 2) = IsPartsFlatStopped(p, IntAt(e, 1)) ? 1 : 0;
     }},
    {145, "GetPartsFlatImageCount", 3, 0, 0, &FlatCountOut<&CFlatData::GetImageCount>},
    {146, "GetPartsFlatImageName", 3, 0, 1,
     [](Arrays& e) {
         CFlatSprite* s = FlatOf(e, 2);
         SetElementText(e, 0, NameAt(s, IntAt(e, 1), true));
     }},
    {147, "GetPartsFlatImageProxy", 2, 0, 2,
     [](Arrays& e) {
         CFlatSprite* s = FlatOf(e, 1);
         // S0 is the image name going in and S1 the replacement coming out. Without a sprite S1 is
         // emptied, not left as it was.
         SetElementText(e, 1, s ? s->GetProxyData().GetImageCG(ElementText(e, 0)) : "");
     }},
    {148, "RemovePartsFlatImageProxy", 2, 0, 1,
     [](Arrays& e) {
         if (CFlatSprite* s = FlatOf(e, 1))
             s->RemoveImageProxy(ElementText(e, 0));
     }},
    {149, "ResetPartsFlatImageProxy", 2, 0, 0,
     [](Arrays& e) {
         if (CFlatSprite* s = FlatOf(e, 1))
             s->ResetImageProxies();
     }},
    {150, "GetPartsFlatSoundCount", 3, 0, 0, &FlatCountOut<&CFlatData::GetSoundCount>},
    {151, "GetPartsFlatSoundName", 3, 0, 1,
     [](Arrays& e) {
         CFlatSprite* s = FlatOf(e, 2);
         SetElementText(e, 0, NameAt(s, IntAt(e, 1), false));
     }},
    {152, "GetPartsFlatSoundProxy", 3, 0, 1,
     [](Arrays& e) {
         CFlatSprite* s = FlatOf(e, 1);
         IntAt(e, 2) = s ? s->GetProxyData().GetSound(ElementText(e, 0)) : 0;
     }},
    {153, "RemovePartsFlatSoundProxy", 2, 0, 1,
     [](Arrays& e) {
         CFlatSprite* s = FlatOf(e, 1);
         // Removing a sound takes two steps here, while row 148 leaves the whole job to the
         // sprite. The entry has to be gone before the name is applied, or the replacement would
         // still be found.
         if (View(s)) {
             const std::string sound = ElementText(e, 0);
             s->GetProxyData().RemoveSound(sound);
             s->ApplySoundProxy(sound);
         }
     }},
    {154, "ResetPartsFlatSoundProxy", 2, 0, 0,
     [](Arrays& e) {
         if (CFlatSprite* s = FlatOf(e, 1))
             s->ResetSoundProxies();
     }},
    {155, "SetPartsFlatSpeed", 2, 1, 0,
     [](Arrays& e) {
         if (CFlatSprite* s = FlatOf(e, 1))
             s->SetSpeed(*e.m_floats[0]);
     }},
    {156, "GetPartsFlatSpeed", 2, 1, 0,
     [](Arrays& e) {
         // The fallback is 1 and not 0, unlike the number rows around it.
         CFlatSprite* s = FlatOf(e, 1);
         *e.m_floats[0] = s ? s->GetSpeed() : 1.0f;
     }},
    {157, "GetPartsFlatFrameRate", 3, 0, 0, &FlatCountOut<&CFlatData::GetFrameRate>},
}};

}  // namespace

std::string GetPartsFlatName(CGUIComponent* part, int state) {
    CGUIPartsView* view = PartsView(part, state);
    return view ? view->GetFlatName(state) : "";
}

bool IsPartsFlatStopped(CGUIComponent* part, int state) {
    // A slot without a view counts as not stopped, so false does not prove that an animation is
    // playing.
    CFlatView* view = View(Flat(part, state));
    return view && view->m_stopped;
}

int GetPartsFlatCurrentFrame(CGUIComponent* part, int state) {
    CFlatSprite* sprite = Flat(part, state);
    // Root goes through View, so a root that is not null also means a view that is not null. The
    // sum below uses the view without a test on that ground.
    CFlatLayerView* root = Root(sprite);
    if (!root)
        return 0;
    // A far seek reads as its target (up to 2147483647); should the frame
    // move on before the update (operation 307), the sum stops at the
    // largest int instead of wrapping.
    const std::int64_t frame = std::int64_t{root->GetCurrentFrame()} + View(sprite)->m_seekCount;
    // The sum is made in 64 bits and then limited. Frame 10 with 20 frames still to seek reads as
    // 30; frame 2147483647 with 5 to seek adds up to 2147483652 and is given as 2147483647.
    return static_cast<int>(
        std::clamp<std::int64_t>(frame, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int GetPartsFlatEndFrame(CGUIComponent* part, int state) {
    CFlatSprite* sprite = Flat(part, state);
    // There are three outcomes: 0 without a view, -1 with a view that lacks its root layer or its
    // data, and otherwise the root's end frame. Callers can thus tell an empty slot from a view
    // with nothing loaded.
    if (!View(sprite))
        return 0;
    CFlatLayerView* root = Root(sprite);
    return root && Data(sprite) ? root->GetEndFrame() : -1;
}

// Points at the static table above, so the caller can keep the span without copying the rows.
std::span<const kolm3vm::SLibraryFunction> FlatOperations() {
    return kOperations;
}

std::span<const SSubOperation> FlatSubOperations() {
    return kSubOperations;
}

}  // namespace partsengine
