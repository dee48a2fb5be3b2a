#pragma once

#include <memory>
#include <string>
#include <vector>

namespace exfile {

class CDefineData;

// One node of an EX tree definition. A node with a value is a leaf, one
// without a branch. The node owns its children, never its value (the value
// definition belongs to the store's factory).
class CTree {
public:
    CTree() = default;
    CTree(const CTree&) = delete;
    CTree& operator=(const CTree&) = delete;
    virtual ~CTree() = default;

    void SetName(const std::string& name);
    std::string GetName() const;

    CDefineData* Value() const { return m_value; }
    void SetValue(CDefineData* value) { m_value = value; }
    bool IsLeaf() const { return m_value != nullptr; }

    CTree* Parent() const { return m_parent; }
    const std::vector<std::unique_ptr<CTree>>& Children() const { return m_children; }
    // Appends a new child whose parent is this node and returns it.
    CTree* AddChild();

private:
    std::string m_name;  // scrambled
    CDefineData* m_value = nullptr;
    std::vector<std::unique_ptr<CTree>> m_children;
    CTree* m_parent = nullptr;
};

}  // namespace exfile
