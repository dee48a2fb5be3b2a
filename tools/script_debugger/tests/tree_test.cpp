#include <gtest/gtest.h>

#include "platform/host/host_event.h"
#include "tools/script_debugger/work_space.h"
#include "window_fixture.h"

namespace dpanalysis::wintest {
namespace {

SFunctionInfo Function(const std::string& name, const std::string& file, std::int32_t line = 1) {
    SFunctionInfo f;
    f.name = name;
    f.file = file;
    f.line = line;
    f.returnType = 10;
    return f;
}

// The tree as text: one line per item, two spaces per level.
std::string Dump(const CTreeView& tree, TreeItem item = 0, int level = -1) {
    std::string text;
    if (item != 0)
        text = std::string(static_cast<std::size_t>(level) * 2, ' ') + tree.GetText(item) + "\n";
    for (TreeItem child : tree.GetChildren(item))
        text += Dump(tree, child, level + 1);
    return text;
}

TEST(WorkSpace, FunctionTreeFollowsTheFolders) {
    struct Case {
        std::vector<SFunctionInfo> functions;
        std::string tree;
    };
    const Case cases[] = {
        // The source root is dropped: a function there sits under the root;
        // a method, "NULL" and "0" are left out.
        {{Function("top", "src\\top.vs"), Function("C@m", "src\\c.vs"), Function("NULL", "src\\a.vs"),
          Function("0", "src\\a.vs")},
         "top()\n"},
        // X inside A first: the later top-level X finds it.
        {{Function("one", "src\\A\\X\\one.vs"), Function("two", "src\\X\\two.vs")},
         "A\n  X\n    one()\n    two()\n"},
        // The other order makes two nodes X; folders sort before functions.
        {{Function("two", "src\\X\\two.vs"), Function("one", "src\\A\\X\\one.vs")},
         "A\n  X\n    one()\nX\n  two()\n"},
    };
    for (const Case& c : cases) {
        CTreeView functions, classes;
        CWorkSpace space;
        ASSERT_TRUE(space.Build(functions, classes, c.functions, {}));
        EXPECT_EQ(Dump(functions), c.tree);
    }
}

TEST(WorkSpace, ClassTreeOrdersConstructorsDestructorAndMethods) {
    SClassInfo foo;
    foo.name = "Foo";
    foo.file = "src\\lib\\foo.vs";
    SFunctionInfo method = Function("Foo@Run", foo.file), ctor = Function("Foo@0", foo.file),
                  dtor = Function("Foo@1", foo.file), named = Function("Foo@FooBar", foo.file);
    ctor.returnType = dtor.returnType = 0;
    SArgumentInfo grid{15, 2, "", "grid"}, row{15, 1, "", "row"};
    method.arguments = {grid, row};
    foo.methods = {method, dtor, named, ctor};
    CTreeView functions, classes;
    CWorkSpace space;
    ASSERT_TRUE(space.Build(functions, classes, {}, {foo}));
    // A method whose own name starts with the class's takes a constructor's place.
    EXPECT_EQ(Dump(classes), "lib\n  Foo\n    Foo()\n    FooBar()\n    ~Foo()\n"
                             "    Run(array@float@2 grid, array@float row)\n");
    const TreeItem cls = classes.GetChildren(classes.GetChildren(0)[0])[0];
    const std::vector<TreeItem> members = classes.GetChildren(cls);
    EXPECT_EQ(classes.GetImage(cls), 0);
    EXPECT_EQ(classes.GetImage(members[0]), 3);
    EXPECT_EQ(classes.GetImage(members[1]), 3);
    EXPECT_EQ(classes.GetImage(members[2]), 4);
    EXPECT_EQ(classes.GetImage(members[3]), 6);

    std::string label, withType;
    SFunctionInfo hashed = Function("go", "a.vs");
    hashed.hashMark = 1;
    CWorkSpace::FunctionLabel(hashed, label, withType);
    EXPECT_EQ(label, "#go()");
    EXPECT_EQ(withType, "#go()");
    CWorkSpace::FunctionLabel(method, label, withType);
    EXPECT_EQ(withType, "int Run(array@float@2 grid, array@float row)");
}

// The trees on the window: a double click on the caret item's label and a
// whole Enter on the control show the definition; an Enter pressed while
// another window had the focus does not.
TEST_F(DebuggerWindowFixture, TreeItemsShowTheirDefinition) {
    ASSERT_TRUE(Open());
    CTreeView& tree = Window().m_functionTree.GetTree();
    Window().m_tabs.SelectTab(1);
    PumpWindows();
    ASSERT_EQ(Dump(tree), "f(int a)\nmain()\n");
    const TreeItem f = tree.GetChildren(0)[0];
    pw::Rect label;
    Send(tree.GetHandle(), pw::msg::kLButtonDown, 60, 5);
    ASSERT_EQ(tree.GetCaret(), f);
    ASSERT_TRUE(tree.GetItemRect(f, true, label));
    // Right of the label nothing happens; on it the source shows line 3.
    Send(tree.GetHandle(), pw::msg::kLButtonDblClk, label.right + 5, label.top + 2);
    EXPECT_EQ(Window().m_source.m_jumpLine, -1);
    Send(tree.GetHandle(), pw::msg::kLButtonDblClk, label.left + 2, label.top + 2);
    EXPECT_EQ(Window().m_source.m_jumpLine, 2);
    EXPECT_EQ(Window().m_source.m_jumpFile, 0);

    // A right click selects the item under it first and prepares its request.
    Send(tree.GetHandle(), pw::msg::kRButtonUp, 60, CTreeView::kRowHeight + 5);
    EXPECT_EQ(tree.GetText(tree.GetCaret()), "main()");
    EXPECT_EQ(m_plugin->GetState().m_openRequestFile, 0);
    EXPECT_EQ(m_plugin->GetState().m_openRequestLine, 10);

    const auto key = [&](pw::HostEventKind kind) {
        pw::HostEvent e;
        e.kind = kind;
        e.key = pw::vk::kReturn;
        pw::InjectEvent(Main(), e);
        PumpWindows();
    };
    tree.Select(f);
    Window().m_source.m_jumpLine = -1;
    pw::SetFocus(Window().m_source.GetHandle());
    key(pw::HostEventKind::kKeyDown);
    pw::SetFocus(tree.GetHandle());
    PumpWindows();
    key(pw::HostEventKind::kKeyUp);
    EXPECT_EQ(Window().m_source.m_jumpLine, -1);
    key(pw::HostEventKind::kKeyDown);
    key(pw::HostEventKind::kKeyUp);
    EXPECT_EQ(Window().m_source.m_jumpLine, 2);
}

}  // namespace
}  // namespace dpanalysis::wintest
