/*
 * Holds node names scrambled and unscrambles them on every read. Children are separate heap nodes,
 * so pointers to them survive growth of the list.
 */
#include "data_files/ex/tree.h"

#include "data_files/ex/scramble.h"

namespace exfile {

void CTree::SetName(const std::string& name) {
    m_name = ScrambleString(name);
}

std::string CTree::GetName() const {
    return UnscrambleString(m_name);
}

CTree* CTree::AddChild() {
    m_children.push_back(std::make_unique<CTree>());
    m_children.back()->m_parent = this;
    return m_children.back().get();
}

}  // namespace exfile
