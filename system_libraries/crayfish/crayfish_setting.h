#pragma once

namespace crayfish {

// The viewer's one setting; not saved.
class CCrayfishSetting {
public:
    virtual ~CCrayfishSetting() = default;

    bool m_autoScroll = true;
};

}  // namespace crayfish
