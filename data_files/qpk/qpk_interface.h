#pragma once

#include "foundation/contracts/guid.h"
#include "foundation/memory/i_memory.h"
#include "foundation/contracts/interface.h"

// One archive object: the entries of every archive file opened under one id.
// Entry names are looked up by key (extension dropped, ASCII case ignored, '/'
// taken as '\').
class IQPKFile : public IInterface {
public:
    // The entry's bytes in a new block (count 1, owned by the caller); null when
    // the entry is absent or cannot be read.
    virtual IMemory* Load(const char* name) = 0;
    virtual bool Exists(const char* name) = 0;
    // Number of distinct keys.
    virtual int GetNumof() = 0;
    // The index-th key in key order; null for an index outside 0 to GetNumof() - 1.
    virtual const char* GetName(int index) = 0;
    // Each rebuilds the name list from the keys that match the filter and
    // returns its length; an empty filter lists every key.
    virtual int ListContaining(const char* filter) = 0;
    virtual int ListStartingWith(const char* filter) = 0;
    virtual int ListEndingWith(const char* filter) = 0;
    virtual int GetListNumof() = 0;
    // The index-th string of the name list; the empty string outside the list.
    virtual const char* GetListName(int index) = 0;
};

// Owns the archive objects, one per archive id.
class IQPKFactory : public IInterface {
public:
    // True when the archive file of that name exists below the game folder.
    virtual bool Exists(const char* name) = 0;
    // Adds the archive file to the archive object of the id (made when absent).
    virtual bool Open(int id, const char* name) = 0;
    // The archive object of the id, an empty one made when absent; no reference
    // is added for the caller.
    virtual IQPKFile* Get(int id) = 0;
};

namespace qpkfactory {
inline constexpr GUID kIID_IQPKFactory = common::MakeGUID("{C7E47939-262B-432F-8187-880656470CDC}");
}  // namespace qpkfactory
