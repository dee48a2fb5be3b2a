/*
 * Holds a part's values and plays timed motions over them. The Add functions only append records;
 * BeginMotion then sorts them, resets the clock and finds the end time, and each AdvanceMotion
 * moves the clock and overwrites the values whose lists have records. GetMotionCGName reads the CG
 * list at that same clock, so it follows the advance. StashMotion puts records and clock aside for
 * a nested motion and brings them back. Save and Load walk the same fields in one fixed order,
 * which is the image format.
 */
#include "parts/part_tree/gui_model.h"

#include <algorithm>
#include <bit>

#include "foundation/maths/m_rand.h"
#include "parts/sprites/format_int_pattern.h"
#include "parts/part_tree/host_input.h"
#include "parts/motions/motion_walk.h"

namespace partsengine {

namespace {

// Stable, so records with the same start keep the order in which they were added.
template <typename List>
void SortList(List& list) {
    std::stable_sort(list.m_records.begin(), list.m_records.end(),
                     [](const auto& a, const auto& b) { return a.m_start < b.m_start; });
}

// Takes the running maximum and returns it raised, so one value can be carried through lists of
// different record types.
template <typename List>
std::int32_t LatestEnd(const List& list, std::int32_t latest) {
    for (const auto& record : list.m_records)
        latest = std::max(latest, record.m_end);
    return latest;
}

template <typename List>
void Stash(List& list, bool stash) {
    if (stash) {
        // An empty list is pushed too, which keeps the stacks of all visited lists equally deep,
        // so one restore brings back records of the same stash.
        list.m_saved.push_back(list.m_records);
        list.m_records.clear();
    } else if (!list.m_saved.empty()) {
        // Records added since the stash are dropped here. With nothing stashed the list stays as
        // it is.
        list.m_records = std::move(list.m_saved.back());
        list.m_saved.pop_back();
    }
}

bool ReadInts(fileimage::CFileImageAnalyser& reader, std::int32_t* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!reader.ReadInt(values[i]))
            return false;
    return true;
}

// A count followed by that many int32s; the count is bounded by the bytes left.
bool ReadIntVector(fileimage::CFileImageAnalyser& reader, std::vector<std::int32_t>& values) {
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    // Checked before the loop, so a corrupt count cannot grow the vector: with 10 bytes left, 2
    // values pass and 3 are refused. A zero or negative count passes and reads no values.
    if (count > 0 && static_cast<std::size_t>(count) > reader.GetRemaining() / 4)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        if (!reader.ReadInt(value))
            return false;
        values.push_back(value);
    }
    return true;
}

// The count goes first because ReadIntVector needs it to know where the values end.
void WriteIntVector(fileimage::CFileImageMaker& writer, const std::vector<std::int32_t>& values) {
    writer.WriteInt(static_cast<std::int32_t>(values.size()));
    for (std::int32_t value : values)
        writer.WriteInt(value);
}

void WriteBool(fileimage::CFileImageMaker& writer, bool value) {
    writer.GetVector().push_back(value ? 1 : 0);
}

void WriteFloat(fileimage::CFileImageMaker& writer, float value) {
    writer.WriteInt(std::bit_cast<std::int32_t>(value));
}

// The result flag can be ignored: without a host the size comes back as 0 x 0, which is what the
// model is then made with.
std::pair<int, int> HostScreenSize() {
    int width = 0;
    int height = 0;
    GetHostInput().GetScreenSize(width, height);
    return {width, height};
}

}  // namespace

CGUIModel::CGUIModel() : CGUIModel(HostScreenSize()) {}

// Taking the pair lets one host query supply both dimensions.
CGUIModel::CGUIModel(std::pair<int, int> screenSize) : CGUIModel(screenSize.first, screenSize.second) {}

namespace {

// Every model draws the same two noise tables from seed 0: drawn once and
// shared, since parts (and each widget's inner parts) are made by the
// hundred. Made before the first model is, so gone only after the last.
struct CNoiseTables {
    CNoiseTables() : m_x(CGUIModel::kNoiseSize), m_y(CGUIModel::kNoiseSize) {
        math::CMRand random;
        random.SetSeed(0);
        random.SetSeed(0);
        // The x table takes the first 1024 draws and the y table the next 1024 of the same
        // sequence. Swapping or merging the loops would change every shake.
        for (float& value : m_x)
            value = static_cast<float>(math::WordToOpenUnit(random.NextUInt()));
        for (float& value : m_y)
            value = static_cast<float>(math::WordToOpenUnit(random.NextUInt()));
    }
    std::vector<float> m_x;
    std::vector<float> m_y;
};

const CNoiseTables& NoiseTables() {
    static const CNoiseTables tables;
    return tables;
}

}  // namespace

// The spans borrow the shared tables. Those are const and static, so their storage does not move
// while models use it.
CGUIModel::CGUIModel(int screenWidth, int screenHeight)
    : m_noiseX(NoiseTables().m_x), m_noiseY(NoiseTables().m_y), m_projection(screenWidth, screenHeight) {}

// Sorting, the end time, clearing and stashing all go through here, so a new motion list has to be
// visited too. AdvanceMotion, Save and Load name their lists themselves and need their own line.
// The visitor must be generic, as float and int lists are different types.
template <typename Visit>
void CGUIModel::ForEachList(Visit visit) {
    // The stash order.
    visit(m_xList);
    visit(m_yList);
    visit(m_alphaList);
    visit(m_shakeXList);
    visit(m_shakeYList);
    visit(m_scaleXList);
    visit(m_scaleYList);
    visit(m_rotationXList);
    visit(m_rotationYList);
    visit(m_rotationZList);
    visit(m_cgList);
    visit(m_hGaugeAList);
    visit(m_hGaugeBList);
    visit(m_vGaugeAList);
    visit(m_vGaugeBList);
    visit(m_numeralList);
}

// Clamps each channel to 0 to 255 and compares afterwards: (300, -5, 128) is stored as (255, 0,
// 128), and setting it again does not mark the model as changed.
void CGUIModel::SetAddColor(int r, int g, int b) {
    const std::int32_t c[3] = {std::max(std::min(r, 255), 0), std::max(std::min(g, 255), 0),
                               std::max(std::min(b, 255), 0)};
    if (std::equal(c, c + 3, m_addColor))
        return;
    std::copy(c, c + 3, m_addColor);
    m_changed = true;
}

void CGUIModel::SetMultiplyColor(int r, int g, int b) {
    const std::int32_t c[3] = {std::max(std::min(r, 255), 0), std::max(std::min(g, 255), 0),
                               std::max(std::min(b, 255), 0)};
    if (std::equal(c, c + 3, m_multiplyColor))
        return;
    std::copy(c, c + 3, m_multiplyColor);
    m_changed = true;
}

// An unknown number is ignored without marking a change. Only this list is edited; the child's own
// m_parent is left to the caller.
void CGUIModel::RemoveChild(std::int32_t number) {
    const auto found = std::find(m_children.begin(), m_children.end(), number);
    if (found == m_children.end())
        return;
    m_children.erase(found);
    m_changed = true;
}

// Also moves a child that is already listed, since the old entry is taken out first and the number
// does not appear twice. The index counts places after that removal: in {5, 6, 7}, inserting 5 at
// 1 gives {6, 5, 7}. A negative index means the front, one at or past the end appends.
void CGUIModel::InsertChild(int index, std::int32_t number) {
    const bool append = index >= static_cast<int>(m_children.size());
    const auto found = std::find(m_children.begin(), m_children.end(), number);
    if (found != m_children.end())
        m_children.erase(found);
    if (append) {
        m_children.push_back(number);
    } else {
        const std::size_t at = std::min(static_cast<std::size_t>(std::max(index, 0)), m_children.size());
        m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(at), number);
    }
    m_changed = true;
}

// Both axes get a record with the same times and curve, so they move together. Nothing is sorted
// or applied until the motion begins and advances.
void CGUIModel::AddPosMotion(float fromX, float fromY, float toX, float toY, std::int32_t start,
                             std::int32_t end, const std::string& curve) {
    m_xList.Add(CMotionDataFloat(fromX, toX, start, end, curve));
    m_yList.Add(CMotionDataFloat(fromY, toY, start, end, curve));
}

void CGUIModel::AddHGaugeMotion(float fromA, float fromB, float toA, float toB, std::int32_t start,
                                std::int32_t end, const std::string& curve) {
    m_hGaugeAList.Add(CMotionDataFloat(fromA, toA, start, end, curve));
    m_hGaugeBList.Add(CMotionDataFloat(fromB, toB, start, end, curve));
}

void CGUIModel::AddVGaugeMotion(float fromA, float fromB, float toA, float toB, std::int32_t start,
                                std::int32_t end, const std::string& curve) {
    m_vGaugeAList.Add(CMotionDataFloat(fromA, toA, start, end, curve));
    m_vGaugeBList.Add(CMotionDataFloat(fromB, toB, start, end, curve));
}

// Start and end are the same moment and the pattern is empty, which GetMotionCGName turns into an
// empty name. The record still counts for the motion's end time.
void CGUIModel::AddCGMotionMarker(std::int32_t time) {
    m_cgList.Add(CMotionDataInt(0, 1, time, time, ""));
}

// The amplitude runs from the given value to 0 over the record, so the shake dies out by its end.
void CGUIModel::AddShakeMotion(std::int32_t amplitudeX, std::int32_t amplitudeY, std::int32_t start,
                               std::int32_t end) {
    m_shakeXList.Add(CMotionDataInt(amplitudeX, 0, start, end, ""));
    m_shakeYList.Add(CMotionDataInt(amplitudeY, 0, start, end, ""));
}

// Must follow the last Add call: AdvanceMotion and SampleShake take the front record as the
// earliest, which holds only after this sort. Returns the latest end over the lists, or 0 when
// there are no records. No value changes until the first advance.
std::int32_t CGUIModel::BeginMotion() {
    m_motionTime = 0;
    std::int32_t latest = 0;
    ForEachList([&latest](auto& list) {
        SortList(list);
        latest = LatestEnd(list, latest);
    });
    m_motionEndTime = latest;
    return latest;
}

// Position, alpha and the other animated values keep what the motion last gave them. The shake
// offsets are reset because they are added on top of the position and would leave the part
// displaced. Stashed records and times are not touched.
void CGUIModel::ClearMotion() {
    ForEachList([](auto& list) { list.m_records.clear(); });
    m_shakeX = 0;
    m_shakeY = 0;
    m_motionTime = 0;
    m_motionEndTime = 0;
}

void CGUIModel::AdvanceMotion(std::int32_t step, bool fast) {
    // With the default factor 3, a step of 16 becomes 48. The unsigned arithmetic here and below
    // wraps on overflow, where signed arithmetic would be undefined.
    if (fast)
        step = static_cast<std::int32_t>(static_cast<std::uint32_t>(step) *
                                         static_cast<std::uint32_t>(m_speedFactor));
    m_motionTime = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_motionTime) +
                                             static_cast<std::uint32_t>(step));
    const std::int32_t t = m_motionTime;
    // An empty list leaves its target alone, so values set directly survive. A list with records
    // marks the model as changed on every advance, even if the sampled value is the same.
    auto apply = [this, t](auto& list, auto& target) {
        if (list.m_records.empty())
            return;
        target = list.GetValue(t);
        m_changed = true;
    };
    apply(m_xList, m_x);
    apply(m_yList, m_y);
    apply(m_alphaList, m_alpha);
    // Before the first shake starts the offset is left as it was, rather than being set to the 0
    // that SampleShake would return.
    if (!m_shakeXList.m_records.empty() && t >= m_shakeXList.m_records.front().m_start) {
        m_shakeX = SampleShake(m_shakeXList, t, m_noiseX);
        m_changed = true;
    }
    if (!m_shakeYList.m_records.empty() && t >= m_shakeYList.m_records.front().m_start) {
        m_shakeY = SampleShake(m_shakeYList, t, m_noiseY);
        m_changed = true;
    }
    apply(m_scaleXList, m_scaleX);
    apply(m_scaleYList, m_scaleY);
    apply(m_rotationXList, m_rotationX);
    apply(m_rotationYList, m_rotationY);
    apply(m_rotationZList, m_rotationZ);
}

// Scales noise by the amplitude at this time. The time is cut into steps of 33, and each step
// blends two neighbouring table entries. Returns 0 without records, before the first start or with
// an empty table, which also keeps the modulo from dividing by zero.
std::int32_t CGUIModel::SampleShake(CMotionDataIntList& list, std::int32_t time, std::span<const float> table) {
    if (list.m_records.empty() || time < list.m_records.front().m_start || table.empty())
        return 0;
    const float amplitude = list.GetValueAsFloat(time);
    // A record may start below 0, so the time can be negative here; clamping keeps the table index
    // from going negative.
    const std::int32_t t = std::max(time, 0);
    const std::int32_t c = t / 33;
    // The index wraps at the table's size: with 1024 entries the noise repeats after 33792 time
    // units.
    const std::size_t n = table.size();
    const float a = table[static_cast<std::size_t>(c) % n];
    const float b = table[(static_cast<std::size_t>(c) + 1) % n];
    const std::int32_t r = t % 33;
    // The factor is about 1/33, and subtracting 0.5 centres the noise on 0. The weight of b is 1
    // at r = 0 and about 0.03 at r = 32. Time 70 gives c = 2 and r = 4, a weight of 0.88; with a =
    // 0.2, b = 0.7 and amplitude 10 the value is about 1.39, truncated to 1.
    const float value = ((1.0f - static_cast<float>(r) * 0.030303031f) * (b - a) + a - 0.5f) * amplitude;
    return motionwalk::Trunc(value);
}

bool CGUIModel::GetMotionCGName(std::string& name) {
    if (m_cgList.m_records.empty())
        return false;
    const std::string pattern = m_cgList.GetText(m_motionTime);
    // Formatted into a local, so the caller's name stays untouched when this returns false.
    std::string formatted;
    if (!FormatIntPattern(pattern, m_cgList.GetIndexValue(m_motionTime), formatted)) {
        // A marker record carries no pattern: its name is empty.
        if (!pattern.empty())
            return false;
        // Drops whatever the failed call may have left.
        formatted.clear();
    }
    name = formatted;
    m_changed = true;
    return true;
}

// Stashes nest: the last one made is the first restored. The clock goes with the records, so a
// motion added after a stash starts from time 0. A restore without a stash leaves clock and
// records alone. The animated values and shake offsets are not stashed.
void CGUIModel::StashMotion(bool stash) {
    if (stash) {
        m_savedMotionTimes.push_back(m_motionTime);
        m_savedEndTimes.push_back(m_motionEndTime);
        m_motionTime = 0;
        m_motionEndTime = 0;
    } else {
        if (!m_savedMotionTimes.empty()) {
            m_motionTime = m_savedMotionTimes.back();
            m_savedMotionTimes.pop_back();
        }
        if (!m_savedEndTimes.empty()) {
            m_motionEndTime = m_savedEndTimes.back();
            m_savedEndTimes.pop_back();
        }
    }
    ForEachList([stash](auto& list) { Stash(list, stash); });
    m_changed = true;
}

// The order and width of these writes are the format, so a change here needs the same change in
// Load. The fade factor, the changed flag, the noise tables and the projection are not written.
bool CGUIModel::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_userValue);
    WriteBool(writer, m_saved);
    WriteBool(writer, m_stateLocked);
    WriteFloat(writer, m_x);
    WriteFloat(writer, m_y);
    writer.WriteInt(m_z);
    writer.WriteInt(m_originMode);
    WriteBool(writer, m_show);
    WriteBool(writer, m_conditionalShow);
    writer.WriteInt(m_alpha);
    for (std::int32_t v : m_addColor)
        writer.WriteInt(v);
    for (std::int32_t v : m_multiplyColor)
        writer.WriteInt(v);
    writer.WriteInt(m_drawFilter);
    WriteFloat(writer, m_scaleX);
    WriteFloat(writer, m_scaleY);
    WriteFloat(writer, m_rotationX);
    WriteFloat(writer, m_rotationY);
    WriteFloat(writer, m_rotationZ);
    for (std::int32_t v : m_margin)
        writer.WriteInt(v);
    // Load lists the same six links in this order.
    for (std::int32_t v :
         {m_alphaClipper, m_fadeLink, m_hScrollLink, m_vScrollLink, m_alphaLink, m_checkLink})
        writer.WriteInt(v);
    writer.WriteInt(m_smoothing);
    WriteBool(writer, m_textureFlag);
    writer.WriteInt(m_speedFactor);
    writer.WriteInt(m_parent);
    WriteIntVector(writer, m_children);
    writer.WriteInt(m_motionTime);
    writer.WriteInt(m_motionEndTime);
    m_xList.Save(writer);
    m_yList.Save(writer);
    m_alphaList.Save(writer);
    m_shakeXList.Save(writer);
    m_shakeYList.Save(writer);
    // The current offsets sit between the shake lists and the scale lists, and Load expects them
    // there.
    writer.WriteInt(m_shakeX);
    writer.WriteInt(m_shakeY);
    m_scaleXList.Save(writer);
    m_scaleYList.Save(writer);
    m_rotationXList.Save(writer);
    m_rotationYList.Save(writer);
    m_rotationZList.Save(writer);
    m_cgList.Save(writer);
    m_hGaugeAList.Save(writer);
    m_hGaugeBList.Save(writer);
    m_vGaugeAList.Save(writer);
    m_vGaugeBList.Save(writer);
    m_numeralList.Save(writer);
    WriteIntVector(writer, m_savedMotionTimes);
    WriteIntVector(writer, m_savedEndTimes);
    return true;
}

// The conditions run left to right and stop at the first short read, so their order is the order
// of the image. On false, the fields read so far already hold the new values and the rest keep the
// old ones.
bool CGUIModel::Load(fileimage::CFileImageAnalyser& reader) {
    if (!reader.ReadInt(m_userValue) || !reader.ReadBool(m_saved) || !reader.ReadBool(m_stateLocked) ||
        !reader.ReadFloat(m_x) || !reader.ReadFloat(m_y) || !reader.ReadInt(m_z) ||
        !reader.ReadInt(m_originMode) || !reader.ReadBool(m_show) || !reader.ReadBool(m_conditionalShow) ||
        !reader.ReadInt(m_alpha) || !ReadInts(reader, m_addColor, 3) ||
        !ReadInts(reader, m_multiplyColor, 3) || !reader.ReadInt(m_drawFilter) ||
        !reader.ReadFloat(m_scaleX) || !reader.ReadFloat(m_scaleY) || !reader.ReadFloat(m_rotationX) ||
        !reader.ReadFloat(m_rotationY) || !reader.ReadFloat(m_rotationZ) || !ReadInts(reader, m_margin, 4))
        return false;
    for (std::int32_t* link :
         {&m_alphaClipper, &m_fadeLink, &m_hScrollLink, &m_vScrollLink, &m_alphaLink, &m_checkLink})
        if (!reader.ReadInt(*link))
            return false;
    if (!reader.ReadInt(m_smoothing) || !reader.ReadBool(m_textureFlag) || !reader.ReadInt(m_speedFactor) ||
        !reader.ReadInt(m_parent) || !ReadIntVector(reader, m_children) || !reader.ReadInt(m_motionTime) ||
        !reader.ReadInt(m_motionEndTime) || !m_xList.Load(reader) || !m_yList.Load(reader) ||
        !m_alphaList.Load(reader) || !m_shakeXList.Load(reader) || !m_shakeYList.Load(reader) ||
        !reader.ReadInt(m_shakeX) || !reader.ReadInt(m_shakeY) || !m_scaleXList.Load(reader) ||
        !m_scaleYList.Load(reader) || !m_rotationXList.Load(reader) || !m_rotationYList.Load(reader) ||
        !m_rotationZList.Load(reader) || !m_cgList.Load(reader) || !m_hGaugeAList.Load(reader) ||
        !m_hGaugeBList.Load(reader) || !m_vGaugeAList.Load(reader) || !m_vGaugeBList.Load(reader) ||
        !m_numeralList.Load(reader))
        return false;
    m_savedMotionTimes.clear();
    if (!ReadIntVector(reader, m_savedMotionTimes))
        return false;
    m_savedEndTimes.clear();
    if (!ReadIntVector(reader, m_savedEndTimes))
        return false;
    // Every value may differ from what the last frame saw, so the model has to count as changed.
    m_changed = true;
    return true;
}

}  // namespace partsengine
