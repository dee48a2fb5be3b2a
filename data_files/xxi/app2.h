#pragma once

#include "data_files/xxi/table_loader.h"

namespace xxi {

// Loader of the binary form ("XI2").
class CApp2 : public CTableLoader {
public:
    static constexpr char kMagic[] = "XI2";

    CApp2() = default;
    // Unlike the text form, a second Load keeps what the first one set: rows
    // are resized to the new count and earlier keys stay.
    bool Load(const char* path) override;

protected:
    ~CApp2() override = default;
};

}  // namespace xxi
