#pragma once

#include <cstdint>

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"

// Reader of one XXI table: rows ("links") of DWORD and string columns and a
// map from key texts to numbers. Created by id, loaded once, queried, released.
class IXXILoader : public IInterface {
public:
    virtual bool Load(const char* path) = 0;
    // -1 until a version was read.
    virtual int GetVersion() = 0;
    // The declared counts.
    virtual int GetNumofLink() = 0;
    virtual int GetNumofDWORD() = 0;
    virtual int GetNumofString() = 0;
    // 0 for a cell outside the table.
    virtual std::uint32_t GetDWORD(int row, int column) = 0;
    // Null for a cell outside the table; valid until the next Load or the end
    // of the loader.
    virtual const char* GetString(int row, int column) = 0;
    // 0 when the key is absent.
    virtual std::uint32_t Find(const char* key) = 0;
    virtual int Reserved(int value) = 0;
};

namespace xxi {

inline constexpr GUID kIID_TextLoader = common::MakeGUID("{614E22EE-F8C1-4389-B3DA-59CB21E62CEF}");
inline constexpr GUID kIID_BinaryLoader = common::MakeGUID("{4C0B1008-FFB0-4F37-8163-101DC2582E8C}");

// A new loader with the count 1: the text form for kIID_TextLoader, the binary
// form for kIID_BinaryLoader; null for any other id.
IXXILoader* CreateLoader(const GUID& id);

}  // namespace xxi
