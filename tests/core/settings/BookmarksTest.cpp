/*
 * Checks the bookmark menu and the tree its editor works on. LoadBookmarks builds the menu from
 * lines such as A|B|2, folder names, a bookmark name and a message ID joined by bars, and
 * SaveBookmarks turns it back into lines. FillTreeFromMenu gives the editor its own tree, the
 * commands and drops change that tree, and ApplyTreeToMenu rebuilds the menu from it. A NodePath
 * addresses an editor node by its index at each level, and an empty one means nothing selected.
 * The helpers convert between UTF-8 and code page 1250 and print trees as text for the tables.
 */
#include "core/settings/Bookmarks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/util/Cp1250.h"

namespace tolvaro::settings {
namespace {

using Strings = std::vector<std::string>;

// The tables are written in UTF-8; the bookmarks hold code page 1250.
Strings Cp1250Of(const Strings& utf8) {
    Strings converted;
    for (const std::string& text : utf8) converted.push_back(cp1250::FromUtf8(text));
    return converted;
}

Strings Utf8Of(const Strings& cp1250Texts) {
    Strings converted;
    for (const std::string& text : cp1250Texts) converted.push_back(cp1250::ToUtf8(text));
    return converted;
}

BookmarkTree TreeOf(const Strings& utf8Paths) {
    BookmarkTree tree;
    LoadBookmarks(tree, Cp1250Of(utf8Paths));
    return tree;
}

Strings PathsOf(const BookmarkTree& tree) {
    return Utf8Of(SaveBookmarks(tree));
}

// The node starts out collapsed, so a plus sign in a described tree comes from the operation under
// test.
BookmarkNode Folder(const std::string& utf8Name, EditorTree children) {
    return {.folder = true, .label = cp1250::FromUtf8(utf8Name), .children = std::move(children)};
}

// An editor bookmark has its ID in the label text, as in "x [1]", from which SplitBookmarkLabel
// gets it back.
BookmarkNode Mark(const std::string& utf8Name, int32_t id) {
    return {.label = BookmarkLabel(cp1250::FromUtf8(utf8Name), id)};
}

// The editor's tree as one line: folders as "Name{...}", "+" after the name of an expanded one.
std::string Describe(const EditorTree& tree) {
    std::string text;
    for (const BookmarkNode& node : tree) {
        if (!text.empty()) text += ", ";
        text += cp1250::ToUtf8(node.label);
        // Only folders get braces, so an empty folder, N{}, can be told from a bookmark.
        if (!node.folder) continue;
        if (node.expanded) text += '+';
        text += '{';
        text += Describe(node.children);
        text += '}';
    }
    return text;
}

TEST(BookmarksTest, AddBookmarkPathKeepsOneNamePerLevel) {
    struct Case {
        const char* name;
        Strings before;
        std::string added;
        bool created;
        Strings after;
    };
    // The last part of a path is the ID, the one before it the bookmark's name, and the parts in
    // front are folders, made as needed. A name that is already there in any letter case is used
    // again with its first spelling. An ID counts only if the whole part is a number that fits:
    // 12a gives 0, and so does 2147483648, which is one above the largest 32-bit value. The
    // reserved captions are refused at the top level only, also as the name of a folder.
    const std::vector<Case> cases = {
        {"top-level bookmark", {}, "Indexy|1234", true, {"Indexy|1234"}},
        {"folders on the way",
         {},
         "Databáze|Návody|Indexy|1234",
         true,
         {"Databáze|Návody|Indexy|1234"}},
        {"same name in other case keeps the first", {"Indexy|5"}, "INDEXY|9", false, {"Indexy|5"}},
        {"a bar in the name files into a new folder",
         {"Indexy|5"},
         "Tipy|Indexy|7",
         true,
         {"Indexy|5", "Tipy|Indexy|7"}},
        {"accented folder names fold their case",
         {"Články|A|1"},
         "ČLÁNKY|B|2",
         true,
         {"Články|A|1", "Články|B|2"}},
        {"a bookmark turned folder loses its own message", {"A|1"}, "A|B|2", true, {"A|B|2"}},
        {"no bar adds nothing", {}, "Indexy", false, {}},
        {"an ID that is no number gives 0", {}, "Indexy|12a", true, {"Indexy|0"}},
        {"a negative ID is a number", {}, "Indexy|-5", true, {"Indexy|-5"}},
        {"an ID beyond 32 bits gives 0", {}, "Indexy|2147483648", true, {"Indexy|0"}},
        {"the first fixed caption", {}, "přidat aktuální příspěvek|3", false, {}},
        {"the second fixed caption", {}, "NASTAVENÍ ZÁLOŽEK|3", false, {}},
        {"the separator", {}, "-|3", false, {}},
        {"no folder under a fixed entry", {}, "Nastavení záložek|Tipy|3", false, {}},
        {"fixed captions count at the top level only", {}, "Tipy|-|3", true, {"Tipy|-|3"}},
        {"an empty name is a name", {}, "|5", true, {"|5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BookmarkTree tree = TreeOf(c.before);
        // False covers both a name already taken and a path that is refused; in either case the
        // lines compared below must be the same as before.
        EXPECT_EQ(AddBookmarkPath(tree, cp1250::FromUtf8(c.added)), c.created);
        EXPECT_EQ(PathsOf(tree), c.after);
    }
}

TEST(BookmarksTest, LoadBuildsTheTreeAndSaveWritesItDepthFirst) {
    // The empty line and "nothing" hold no bar and add nothing. B is used again after a, so the
    // order of the lines isn't kept: saving writes everything under B, at its first place, before
    // a.
    const BookmarkTree tree = TreeOf({"B|x|1", "", "a|2", "B|C|y|3", "B|z|4", "nothing"});
    const BookmarkTree expected{{
        {.name = "B",
         .children = {{.name = "x", .id = 1, .bookmark = true},
                      {.name = "C", .children = {{.name = "y", .id = 3, .bookmark = true}}},
                      {.name = "z", .id = 4, .bookmark = true}}},
        {.name = "a", .id = 2, .bookmark = true},
    }};
    EXPECT_EQ(tree, expected);
    EXPECT_EQ(PathsOf(tree), (Strings{"B|x|1", "B|C|y|3", "B|z|4", "a|2"}));

    BookmarkTree cleared = tree;
    ClearBookmarks(cleared);
    EXPECT_TRUE(cleared.entries.empty());
}

TEST(BookmarksTest, ABookmarkTurnedFolderKeepsItsPictureButLeadsNowhere) {
    const BookmarkTree tree = TreeOf({"A|1", "A|B|2"});
    ASSERT_EQ(tree.entries.size(), 1u);
    // The flag and the ID 1 stay in the entry, but once it has children it counts as a folder. The
    // editor shows it without [1], and saving writes just the line of B.
    EXPECT_TRUE(tree.entries[0].bookmark);
    EXPECT_EQ(tree.entries[0].id, 1);
    EXPECT_EQ(tree.entries[0].children.size(), 1u);
    EXPECT_EQ(Describe(FillTreeFromMenu(tree)), "A{B [2]}");
}

TEST(BookmarksTest, FindChildByCaptionFoldsTheLocaleCase) {
    BookmarkTree tree = TreeOf({"Články|a|1", "článek|2"});
    const BookmarkEntry* found = FindChildByCaption(tree.entries, cp1250::FromUtf8("ČLÁNKY"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, cp1250::FromUtf8("Články"));
    // Letter case is folded, accents are not: the same word without its accents is a different
    // name.
    EXPECT_EQ(FindChildByCaption(tree.entries, "clanky"), nullptr);
    EXPECT_TRUE(IsFixedCaption(cp1250::FromUtf8("nastavení ZÁLOŽEK")));
    EXPECT_FALSE(IsFixedCaption("Nastaveni zalozek"));
}

TEST(BookmarksTest, LabelsSplitAtTheLastBracket) {
    struct Case {
        std::string label;
        std::string name;
        int32_t id;
    };
    // The name ends before the blank in front of the last opening bracket. What follows the
    // bracket, less its final character, is read as the ID, whether or not that character is a
    // closing bracket: "[12" leaves 1, and "[a] b" leaves no number and gives 0. Text without a
    // bracket is all name.
    const std::vector<Case> cases = {
        {"Indexy [1234]", "Indexy", 1234},
        {"Re: [konf] Dotaz [7]", "Re: [konf] Dotaz", 7},
        {"Re: Dotaz [konf] [7]", "Re: Dotaz [konf]", 7},
        {"bez čísla", "bez čísla", 0},
        {"Indexy [abc]", "Indexy", 0},
        {"Indexy []", "Indexy", 0},
        {"Indexy [", "Indexy", 0},
        {"Indexy [12", "Indexy", 1},
        {"Seznam [a] b", "Seznam", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SplitBookmarkLabel(cp1250::FromUtf8(c.label)),
                  (BookmarkLabelParts{cp1250::FromUtf8(c.name), c.id}));
    }
    // The subject itself ends in a number in brackets, so splitting at an earlier bracket would
    // return 2 or cut the subject short.
    const std::string subject = cp1250::FromUtf8("Re: [konf] Články [2]");
    EXPECT_EQ(BookmarkLabel(subject, 55), subject + " [55]");
    EXPECT_EQ(SplitBookmarkLabel(BookmarkLabel(subject, 55)), (BookmarkLabelParts{subject, 55}));
}

TEST(BookmarksTest, TheEditorTreeShowsTheMenu) {
    const BookmarkTree menu = TreeOf({"A|x|1", "A|B|y|2", "w|4"});
    const EditorTree tree = FillTreeFromMenu(menu);
    EXPECT_EQ(Describe(tree), "A{x [1], B{y [2]}}, w [4]");
    EXPECT_TRUE(IsFolderNode(tree, {0}));
    EXPECT_FALSE(IsFolderNode(tree, {0, 0}));
    // The empty path stands for the top level and counts as a folder, unlike a path to a bookmark.
    EXPECT_TRUE(IsFolderNode(tree, {}));
    // A has two children, so index 5 leads nowhere and gives a null pointer.
    EXPECT_EQ(NodeAt(tree, {0, 5}), nullptr);

    // Starts with another bookmark, so the comparison fails if applying adds to the menu in place
    // of replacing it.
    BookmarkTree applied = TreeOf({"old|9"});
    ApplyTreeToMenu(tree, applied);
    EXPECT_EQ(applied, menu);
}

// A folder A holding x and the folder B (y, z), and the bookmark w at the top level.
EditorTree SampleTree() {
    return {Folder("A", {Mark("x", 1), Folder("B", {Mark("y", 2), Mark("z", 3)})}), Mark("w", 4)};
}

TEST(BookmarksTest, EditorCommandsMoveTheSelectedNode) {
    using Operation = std::function<NodePath(EditorTree&, const NodePath&)>;
    struct Case {
        const char* name;
        Operation operation;
        NodePath selected;
        std::string tree;
        NodePath selectedAfter;
    };
    const Operation up = MoveNodeUp, down = MoveNodeDown, left = MoveNodeLeft, remove = DeleteNode;
    const std::string unchanged = "A{x [1], B{y [2], z [3]}}, w [4]";
    // The second path says where the selection must be afterwards. Moving y left takes it out of B
    // to the end of A, behind x and B, so {0, 1, 0} becomes {0, 2}. After a delete the next
    // sibling moves up into the same index and is selected; if there is none, the previous sibling
    // is, so {0, 1} becomes {0, 0}.
    const std::vector<Case> cases = {
        {"up at the top of a level", up, {0}, unchanged, {0}},
        {"up", up, {1}, "w [4], A{x [1], B{y [2], z [3]}}", {0}},
        {"up inside a folder", up, {0, 1, 1}, "A{x [1], B{z [3], y [2]}}, w [4]", {0, 1, 0}},
        {"down", down, {0, 0}, "A{B{y [2], z [3]}, x [1]}, w [4]", {0, 1}},
        {"down at the end of a level", down, {1}, unchanged, {1}},
        {"left to the end of the folder's level",
         left,
         {0, 1, 0},
         "A{x [1], B{z [3]}, y [2]}, w [4]",
         {0, 2}},
        {"left out of a top-level folder", left, {0, 0}, "A{B{y [2], z [3]}}, w [4], x [1]", {2}},
        {"left on the top level goes to its end",
         left,
         {0},
         "w [4], A{x [1], B{y [2], z [3]}}",
         {1}},
        {"nothing selected", left, {}, unchanged, {}},
        {"delete a folder with its bookmarks", remove, {0, 1}, "A{x [1]}, w [4]", {0, 0}},
        {"delete selects the next sibling", remove, {0, 0}, "A{B{y [2], z [3]}}, w [4]", {0, 0}},
        {"delete the last node of the top level", remove, {1}, "A{x [1], B{y [2], z [3]}}", {0}},
        {"delete with nothing selected", remove, {}, unchanged, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorTree tree = SampleTree();
        EXPECT_EQ(c.operation(tree, c.selected), c.selectedAfter);
        EXPECT_EQ(Describe(tree), c.tree);
    }

    EditorTree single = {Folder("A", {Mark("x", 1)})};
    // With no sibling left the selection goes up to the folder, and when the last node of the tree
    // goes it becomes empty.
    EXPECT_EQ(DeleteNode(single, {0, 0}), (NodePath{0}));
    EXPECT_EQ(DeleteNode(single, {0}), NodePath{});
    EXPECT_TRUE(single.empty());
}

TEST(BookmarksTest, EditorCommandRulesFollowTheSiblings) {
    const EditorTree tree = SampleTree();
    EXPECT_FALSE(HasPreviousSibling(tree, {0}));
    EXPECT_TRUE(HasPreviousSibling(tree, {1}));
    EXPECT_TRUE(HasNextSibling(tree, {0, 1, 0}));
    EXPECT_FALSE(HasNextSibling(tree, {0, 1, 1}));
    // An empty path names no node, so it has no sibling on either side.
    EXPECT_FALSE(HasNextSibling(tree, {}));
    EXPECT_FALSE(HasPreviousSibling(tree, {}));
}

TEST(BookmarksTest, NewFoldersGoWhereTheSelectionSays) {
    struct Case {
        const char* name;
        NodePath selected;
        std::string tree;
        NodePath added;
    };
    // A selected folder takes the new one as its last child, and a selected bookmark passes it to
    // the end of its own folder. Without such a folder it goes to the end of the top level. The
    // plus sign after B shows that the folder taking it is expanded.
    const std::vector<Case> cases = {
        {"nothing selected", {}, "A{x [1], B{y [2], z [3]}}, w [4], N{}", {2}},
        {"a folder", {0, 1}, "A{x [1], B+{y [2], z [3], N{}}}, w [4]", {0, 1, 2}},
        {"a bookmark in a folder", {0, 1, 0}, "A{x [1], B+{y [2], z [3], N{}}}, w [4]", {0, 1, 2}},
        {"a top-level bookmark", {1}, "A{x [1], B{y [2], z [3]}}, w [4], N{}", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorTree tree = SampleTree();
        EXPECT_EQ(AddFolderNode(tree, c.selected, "N"), c.added);
        EXPECT_EQ(Describe(tree), c.tree);
    }
}

TEST(BookmarksTest, DropRules) {
    struct Case {
        const char* name;
        NodePath dragged;
        NodePath target;
        DropPlace place;
        std::string tree;  // empty: nothing moved
        NodePath moved;
    };
    using enum DropPlace;
    // The expected paths count after the dragged node has been taken out. Dropping x in front of
    // B, its next sibling, first moves B from index 1 to 0, so x lands at {0, 0} again. Moving A
    // below the last node gives {1}, not {2}. A folder that receives a node is expanded, even if
    // the node was already in it. A target inside the dragged folder is refused, since the folder
    // would end up within itself.
    const std::vector<Case> cases = {
        {"onto a folder's label: its last child",
         {1},
         {0, 1},
         OnLabel,
         "A{x [1], B+{y [2], z [3], w [4]}}",
         {0, 1, 2}},
        {"into a folder's indentation: in front of it",
         {1},
         {0, 1},
         Indent,
         "A+{x [1], w [4], B{y [2], z [3]}}",
         {0, 1}},
        {"onto a bookmark: in front of it",
         {1},
         {0, 1, 1},
         OnLabel,
         "A{x [1], B+{y [2], w [4], z [3]}}",
         {0, 1, 1}},
        {"a bookmark's indentation is the same",
         {1},
         {0, 1, 1},
         Indent,
         "A{x [1], B+{y [2], w [4], z [3]}}",
         {0, 1, 1}},
        {"below the last node: the end of the top level",
         {0, 1, 0},
         {},
         BelowLast,
         "A{x [1], B{z [3]}}, w [4], y [2]",
         {2}},
        {"a top-level node below the last",
         {0},
         {},
         BelowLast,
         "w [4], A{x [1], B{y [2], z [3]}}",
         {1}},
        {"onto its own folder's label: to its end",
         {0, 0},
         {0},
         OnLabel,
         "A+{B{y [2], z [3]}, x [1]}, w [4]",
         {0, 1}},
        {"onto the next sibling: stays in place",
         {0, 0},
         {0, 1},
         Indent,
         "A+{x [1], B{y [2], z [3]}}, w [4]",
         {0, 0}},
        {"a folder in front of a top-level bookmark",
         {0, 1},
         {1},
         OnLabel,
         "A{x [1]}, B{y [2], z [3]}, w [4]",
         {1}},
        {"a folder onto its own sub-folder", {0}, {0, 1}, OnLabel, "", {}},
        {"a folder into its sub-folder's indentation", {0}, {0, 1}, Indent, "", {}},
        {"a folder onto a bookmark of its sub-folder", {0}, {0, 1, 0}, OnLabel, "", {}},
        {"a node onto itself", {0, 1}, {0, 1}, OnLabel, "", {}},
        {"a bookmark onto itself", {1}, {1}, OnLabel, "", {}},
        {"right of a label", {1}, {0}, Elsewhere, "", {}},
        {"no node at the point", {1}, {}, OnLabel, "", {}},
        {"nothing dragged", {}, {0}, OnLabel, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorTree tree = SampleTree();
        const std::optional<NodePath> moved = DropNode(tree, c.dragged, c.target, c.place);
        if (c.tree.empty()) {
            EXPECT_FALSE(moved.has_value());
            // A refused drop must leave the tree as it was, with no node taken out and no folder
            // expanded.
            EXPECT_EQ(tree, SampleTree());
        } else {
            EXPECT_EQ(moved, c.moved);
            EXPECT_EQ(Describe(tree), c.tree);
        }
    }
}

TEST(BookmarksTest, ApplyTreeToMenuRebuildsThroughThePaths) {
    struct Case {
        const char* name;
        EditorTree tree;
        Strings paths;
    };
    // The menu is rebuilt from one path for each bookmark, which explains the rows: a folder
    // without bookmarks yields no path and vanishes, folders of one name meet under the first
    // spelling, and X|Y falls apart into X and Y at its bar. The bookmark f can't replace the
    // folder F, although a path that leads through a bookmark does turn that one into a folder.
    const std::vector<Case> cases = {
        {"an empty folder is left out",
         {Folder("Prázdná", {}), Mark("a", 1), Folder("F", {Folder("G", {})})},
         {"a|1"}},
        {"folders of one name merge in tree order",
         {Folder("Články", {Mark("a", 1)}), Mark("b", 2), Folder("ČLÁNKY", {Mark("c", 3)})},
         {"Články|a|1", "Články|c|3", "b|2"}},
        {"of two bookmarks of one name the first stays",
         {Folder("F", {Mark("a", 1), Mark("A", 2)})},
         {"F|a|1"}},
        {"brackets in a subject", {Mark("Re: [konf] Dotaz", 5)}, {"Re: [konf] Dotaz|5"}},
        {"a bar in a folder's name makes two folders",
         {Folder("X|Y", {Mark("a", 1)}), Folder("X", {Mark("b", 2)})},
         {"X|Y|a|1", "X|b|2"}},
        {"a fixed caption cannot name a folder",
         {Folder("Nastavení záložek", {Mark("a", 1)}), Mark("-", 2)},
         {}},
        {"a bookmark in place of an existing folder adds nothing",
         {Folder("F", {Mark("a", 1)}), Mark("f", 2)},
         {"F|a|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old bookmark appears in none of the expected lists, so each row also checks that the
        // menu was emptied first.
        BookmarkTree menu = TreeOf({"stará|9"});
        ApplyTreeToMenu(c.tree, menu);
        EXPECT_EQ(PathsOf(menu), c.paths);
    }
}

TEST(BookmarksTest, EditorRoundTripsKeepTheMenu) {
    // The lines have to be in depth-first order already, as saving writes them that way, or the
    // comparison would fail without anything being lost. The ID 0 in "x|0" must come through as a
    // number of its own, and the brackets in the subject must not be taken for an ID.
    const std::vector<Strings> menus = {
        {},
        {"Databáze|Návody|Indexy|1234", "Databáze|Tipy|7", "Re: [konf] Dotaz|12", "x|0"},
        {"A|B|C|D|1", "A|b2|2", "a2|3"},
    };
    for (const Strings& paths : menus) {
        const BookmarkTree menu = TreeOf(paths);
        EXPECT_EQ(PathsOf(menu), paths);
        BookmarkTree applied;
        ApplyTreeToMenu(FillTreeFromMenu(menu), applied);
        EXPECT_EQ(PathsOf(applied), paths);
    }
}

}  // namespace
}  // namespace tolvaro::settings
