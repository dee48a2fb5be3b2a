#pragma once

#include <cstdint>

namespace kolm3vm {

class CJabFile;
class CPage;

// The pages a machine works on through pointers: its current local, struct
// and global page. The heap clears a pointer whose page leaves the table.
struct CCurrentPages {
    CPage* m_local = nullptr;
    CPage* m_struct = nullptr;
    CPage* m_global = nullptr;

    void Forget(const CPage* page) {
        if (m_local == page)
            m_local = nullptr;
        if (m_struct == page)
            m_struct = nullptr;
        if (m_global == page)
            m_global = nullptr;
    }
};

// The machine that runs a heap's script, as its page manager sees it: the
// machine implements it and hands itself to the page manager it owns. A heap
// without an owner (tests, tools) runs no constructor or destructor.
class IPageOwner {
public:
    // The loaded script: the struct definitions and owner records pages name.
    virtual const CJabFile& GetScript() const = 0;
    // Runs a constructor or destructor (a method without arguments) on the
    // struct object of a page to completion; false when it failed.
    virtual bool RunStructMethod(std::int32_t structPage, std::int32_t function) = 0;
    // The owner's current pages, asked once, when its page manager is made
    // (the owner may still be under construction): the heap clears them
    // directly, on the path of every page it frees.
    virtual CCurrentPages& GetCurrentPages() = 0;

protected:
    virtual ~IPageOwner() = default;
};

}  // namespace kolm3vm
