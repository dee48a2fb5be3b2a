/*
 * Holds the parts of one activity as a map from name to number and turns the whole activity into a
 * byte image and back. Part numbers are valid only for the run that gave them out, so Save writes
 * children, links and radio-button members as names. Load works in two stages: it first makes and
 * registers every part while setting the relations aside, then resolves the names to the new
 * numbers. After the parts come the flags, intents, function maps and numbers, and both methods
 * must keep to the same order.
 */
#include "parts/activities/activity_data.h"

#include <iterator>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/activities/activity_part_store.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_view.h"
#include "parts/widgets/gui_radio_button_box_view.h"

namespace partsengine {

namespace {

// The six links of a part, in image order.
struct LinkAccess {
    std::int32_t (CGUIComponent::*m_get)() const;
    void (CGUIComponent::*m_set)(std::int32_t);
};
// Save writes the links in this order, and Load uses the index to match its tables to the setters.
// Reordering the entries would attach the links of existing images to the wrong setters.
constexpr LinkAccess kLinks[6] = {
    {&CGUIComponent::GetAlphaClipper, &CGUIComponent::SetAlphaClipper},
    {&CGUIComponent::GetFadeLink, &CGUIComponent::SetFadeLink},
    {&CGUIComponent::GetHScrollLink, &CGUIComponent::SetHScrollLink},
    {&CGUIComponent::GetVScrollLink, &CGUIComponent::SetVScrollLink},
    {&CGUIComponent::GetAlphaLink, &CGUIComponent::SetAlphaLink},
    {&CGUIComponent::GetCheckLink, &CGUIComponent::SetCheckLink},
};

// Save and Load both ask this to decide whether a member list follows the part's own data, so the
// answer must be the same for a part before saving and after loading.
bool IsRadioButtonBox(CGUIComponent* part) {
    CGUIView* view = part->GetView();
    return view && view->GetStateKind(1) == kViewRadioButtonBox;
}

// Writes the count and then the strings, the layout ReadNames expects.
void WriteNames(fileimage::CFileImageMaker& writer, const std::vector<std::string>& names) {
    writer.WriteInt(static_cast<std::int32_t>(names.size()));
    for (const std::string& name : names) {
        writer.WriteString(name);
    }
}

// A count of 0 or below is an empty list; entries are read one by one, so a
// huge count sizes nothing and fails at the end of the data.
bool ReadNames(fileimage::CFileImageAnalyser& reader, std::vector<std::string>& names) {
    std::int32_t count = 0;
    if (!reader.ReadInt(count)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!reader.ReadCString(name)) {
            return false;
        }
        names.push_back(std::move(name));
    }
    return true;
}

}  // namespace

bool CActivityData::HasPartName(const std::string& name) const {
    return m_partNames.count(name) != 0;
}

// The map is keyed by name, so finding a number means walking all entries until one matches.
bool CActivityData::HasPartNumber(std::int32_t number) const {
    for (const auto& [name, n] : m_partNames) {
        if (n == number) {
            return true;
        }
    }
    return false;
}

std::string CActivityData::GetPartName(std::int32_t number) const {
    for (const auto& [name, n] : m_partNames) {
        if (n == number) {
            return name;
        }
    }
    return std::string();
}

// Only the name is forgotten; the part itself is not removed from the store here. The answer is
// true even for a name that was not registered.
bool CActivityData::ErasePartName(const std::string& name) {
    m_partNames.erase(name);
    return true;
}

// The index counts in name order, so registering or erasing a name can shift the entries after it.
// A refused index leaves both outputs untouched.
bool CActivityData::GetPartEntry(int index, std::string& name, std::int32_t& number) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_partNames.size()) {
        return false;
    }
    auto it = std::next(m_partNames.begin(), index);
    name = it->first;
    number = it->second;
    return true;
}

// Refusing both kinds of duplicate keeps names and numbers paired one to one, which lets Save
// replace a number by a name and Load find the same part again.
bool CActivityData::RegisterPart(std::int32_t number, const std::string& name) {
    if (HasPartName(name) || HasPartNumber(number)) {
        return false;
    }
    m_partNames.emplace(name, number);
    return true;
}

// An unknown name and an intent without strings both give an empty list; HasIntent tells them
// apart.
std::vector<std::string> CActivityData::GetIntentStrings(const std::string& name) const {
    auto it = m_intents.find(name);
    return it == m_intents.end() ? std::vector<std::string>() : it->second.m_strings;
}

// Values are appended, so whatever userValues already holds stays in front. Without a store each
// part yields -1 and nothing is removed, but the names are still cleared. Intents and numbers are
// left alone.
void CActivityData::ReleaseParts(IActivityPartStore* store, std::vector<std::int32_t>& userValues) {
    for (const auto& [name, number] : m_partNames) {
        std::int32_t value = -1;
        if (store && store->Exists(number)) {
            if (CGUIComponent* part = store->Get(number)) {
                // The value has to be read before RemoveComponent below takes the part away.
                value = part->GetModel().m_userValue;
            }
        }
        userValues.push_back(value);
        if (store) {
            store->RemoveComponent(number);
        }
    }
    m_partNames.clear();
    m_stringFlags.clear();
    m_funcMaps.clear();
}

// A part that is gone from the store makes the whole save fail. The writer then holds an
// incomplete image, so the caller must drop it.
bool CActivityData::Save(fileimage::CFileImageMaker& writer, IActivityPartStore* store) const {
    if (!store) {
        return false;
    }
    // This is the image version. Load keeps it in m_version but does not branch on it, so a change
    // of layout would need a test there.
    writer.WriteInt(1);
    writer.WriteInt(static_cast<std::int32_t>(m_partNames.size()));
    for (const auto& [name, number] : m_partNames) {
        if (!store->Exists(number)) {
            return false;
        }
        CGUIComponent* part = store->Get(number);
        if (!part) {
            return false;
        }
        writer.WriteString(name);
        std::vector<std::string> children;
        const std::vector<std::int32_t> childNumbers = part->GetModel().m_children;
        for (std::int32_t child : childNumbers) {
            // A child that is not registered in this activity has no name to be saved under and is
            // left out of the list.
            if (HasPartNumber(child)) {
                children.push_back(GetPartName(child));
            }
        }
        WriteNames(writer, children);
        for (const LinkAccess& link : kLinks) {
            const std::int32_t linked = (part->*link.m_get)();
            // Each link is a byte 1 followed by a name, or a lone byte 0. A link to a part outside
            // the activity is written as 0, like no link.
            if (HasPartNumber(linked)) {
                writer.GetVector().push_back(1);
                writer.WriteString(GetPartName(linked));
            } else {
                writer.GetVector().push_back(0);
            }
        }
        if (!part->Save(writer)) {
            return false;
        }
        // A radio-button box's registered members, in member order.
        if (IsRadioButtonBox(part)) {
            std::vector<std::string> members;
            // If the view is not of this class, the list stays empty but is still written, because
            // Load reads one for every radio-button box.
            if (auto* group = dynamic_cast<CGUIRadioButtonBoxView*>(part->GetView())) {
                for (std::int32_t member : group->GetModel().GetMembers()) {
                    if (HasPartNumber(member)) {
                        members.push_back(GetPartName(member));
                    }
                }
            }
            WriteNames(writer, members);
        }
    }
    writer.WriteInt(static_cast<std::int32_t>(m_stringFlags.size()));
    for (const std::string& flag : m_stringFlags) {
        writer.WriteString(flag);
    }
    writer.WriteInt(static_cast<std::int32_t>(m_intents.size()));
    for (const auto& [name, intent] : m_intents) {
        writer.WriteString(name);
        WriteNames(writer, intent.m_strings);
        writer.WriteInt(intent.m_value);
    }
    writer.WriteInt(static_cast<std::int32_t>(m_funcMaps.size()));
    for (const auto& [name, table] : m_funcMaps) {
        writer.WriteString(name);
        writer.WriteInt(static_cast<std::int32_t>(table.size()));
        // Each table is nested by name, then integer key, then text pairs. A name with keys 1 and
        // 2 is written as the name, the count 2, then key 1 with its pair count and pairs, then
        // key 2 likewise.
        for (const auto& [key, map] : table) {
            writer.WriteInt(key);
            writer.WriteInt(static_cast<std::int32_t>(map.m_map.size()));
            for (const auto& [k, v] : map.m_map) {
                writer.WriteString(k);
                writer.WriteString(v);
            }
        }
    }
    writer.WriteInt(static_cast<std::int32_t>(m_numbers.size()));
    for (std::int32_t n : m_numbers) {
        writer.WriteInt(n);
    }
    return true;
}

bool CActivityData::Load(fileimage::CFileImageAnalyser& reader, IActivityPartStore* store) {
    // Names already registered could clash with those in the image, so an activity that has parts
    // is refused before anything is read.
    if (!store || !m_partNames.empty()) {
        return false;
    }
    std::int32_t count = 0;
    if (!reader.ReadInt(m_version) || !reader.ReadInt(count)) {
        return false;
    }
    // Relations are kept aside by part name and restored once every part exists.
    std::map<std::string, std::vector<std::string>> children;
    // One table for each entry of kLinks, under the same index, from the owning part's name to the
    // linked part's name.
    std::map<std::string, std::string> links[6];
    std::map<std::string, std::vector<std::string>> radioMembers;
    for (std::int32_t i = 0; i < count; ++i) {
        // The part gets a number of this run. One that was number 7 when saved may be 12 now,
        // which is why the relations below go by name.
        const std::int32_t number = store->AllocateNumber();
        std::string name;
        std::vector<std::string> childNames;
        if (!reader.ReadCString(name) || !ReadNames(reader, childNames)) {
            return false;
        }
        children[name] = std::move(childNames);
        for (auto& table : links) {
            std::uint8_t has = 0;
            if (!reader.ReadBytes(&has, 1)) {
                return false;
            }
            // Only the value 1 is followed by a name; after another value the next link's byte
            // comes at once.
            if (has == 1) {
                std::string linked;
                if (!reader.ReadCString(linked)) {
                    return false;
                }
                table[name] = std::move(linked);
            }
        }
        CGUIComponent* part = store->Get(number);
        if (!part || !part->Load(reader, true)) {
            return false;
        }
        // radioMembers[name] makes an entry even for an empty list, so the last pass visits each
        // box and clears its old members.
        if (IsRadioButtonBox(part) && !ReadNames(reader, radioMembers[name])) {
            return false;
        }
        // The image's link numbers name parts of the saving run; only links
        // restored by name below may stand.
        for (const LinkAccess& link : kLinks) {
            if ((part->*link.m_get)() != 0) {
                (part->*link.m_set)(0);
            }
        }
        // A name that occurs twice in the image ends the load here.
        if (!RegisterPart(number, name)) {
            return false;
        }
    }
    // Gives 0 for an unknown name. The passes below treat 0 as fatal for the part that owns a
    // relation, but merely skip a child, link target or member they cannot find.
    auto registered = [this](const std::string& name) {
        auto it = m_partNames.find(name);
        return it == m_partNames.end() ? 0 : it->second;
    };
    for (const auto& [name, childNames] : children) {
        const std::int32_t number = registered(name);
        CGUIComponent* part = number != 0 && store->Exists(number) ? store->Get(number) : nullptr;
        if (!part) {
            return false;
        }
        // The old children go before the new ones are attached, so that the list starts empty and
        // takes the order of the file.
        part->ReleaseChildren();
        for (const std::string& childName : childNames) {
            const std::int32_t child = registered(childName);
            if (child != 0 && store->Exists(child)) {
                // Accepted parents append the child: the file's order results.
                store->Get(child)->SetParent(number);
            }
        }
    }
    // Running after all parts are registered lets a link point to a part that comes later in the
    // image.
    for (std::size_t l = 0; l < std::size(kLinks); ++l) {
        const auto setLink = kLinks[l].m_set;
        for (const auto& [name, linkedName] : links[l]) {
            const std::int32_t number = registered(name);
            if (number == 0) {
                return false;
            }
            const std::int32_t linked = registered(linkedName);
            if (linked == 0) {
                // The link stays at 0, as it was reset when the part was read.
                continue;
            }
            CGUIComponent* part = store->Exists(number) ? store->Get(number) : nullptr;
            if (!part) {
                return false;
            }
            (part->*setLink)(linked);
        }
    }
    // Radio-button groups take their members again under the new numbers.
    for (const auto& [name, memberNames] : radioMembers) {
        const std::int32_t number = registered(name);
        CGUIComponent* part = number != 0 && store->Exists(number) ? store->Get(number) : nullptr;
        if (!part) {
            return false;
        }
        if (!IsRadioButtonBox(part)) {
            continue;
        }
        auto* group = dynamic_cast<CGUIRadioButtonBoxView*>(part->MakeRadioButtonBoxView());
        if (!group) {
            // Skipping is harmless to the reading position, since the member names were already
            // taken from the image in the first stage.
            continue;
        }
        group->ClearMembers();
        for (const std::string& memberName : memberNames) {
            const std::int32_t member = registered(memberName);
            if (member != 0) {
                group->AddMember(member);
            }
        }
    }
    m_stringFlags.clear();
    // The flags are read into a list first and reach the set only when all of them could be read.
    std::vector<std::string> flags;
    if (!ReadNames(reader, flags)) {
        return false;
    }
    m_stringFlags.insert(flags.begin(), flags.end());
    m_intents.clear();
    if (!reader.ReadInt(count)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!reader.ReadCString(name)) {
            return false;
        }
        CIntentData& intent = m_intents[name];
        // If a name comes twice, the later strings and value replace the earlier ones.
        intent.m_strings.clear();
        if (!ReadNames(reader, intent.m_strings) || !reader.ReadInt(intent.m_value)) {
            return false;
        }
    }
    m_funcMaps.clear();
    if (!reader.ReadInt(count)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        std::int32_t keys = 0;
        if (!reader.ReadCString(name) || !reader.ReadInt(keys)) {
            return false;
        }
        for (std::int32_t k = 0; k < keys; ++k) {
            std::int32_t key = 0;
            std::int32_t pairs = 0;
            if (!reader.ReadInt(key) || !reader.ReadInt(pairs)) {
                return false;
            }
            // The entry is made only here, inside the key loop, so a name stored with 0 keys
            // leaves nothing in m_funcMaps.
            CActivityFuncMap& map = m_funcMaps[name][key];
            map.m_map.clear();
            for (std::int32_t p = 0; p < pairs; ++p) {
                std::string mapKey;
                std::string value;
                if (!reader.ReadCString(mapKey) || !reader.ReadCString(value)) {
                    return false;
                }
                // A pair with an empty value is read to keep the position in the image, but it is
                // not stored.
                if (!value.empty()) {
                    map.m_map[mapKey] = std::move(value);
                }
            }
        }
    }
    if (!reader.ReadInt(count)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t n = 0;
        if (!reader.ReadInt(n)) {
            return false;
        }
        // The set drops repeated numbers and keeps the rest in rising order, whatever their order
        // in the image.
        m_numbers.insert(n);
    }
    return true;
}

}  // namespace partsengine
