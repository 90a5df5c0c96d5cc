// The bookmarks of a database and the tree of their editor.
//
// The bookmark menu shows a tree of folders and bookmarks below its three fixed entries; the
// side file keeps it as one path per bookmark, the folder names from the top down, the
// bookmark's name and its message ID joined by "|" ("Databáze|Návody|Indexy|1234"). Folders are
// not stored by themselves: they come back as the paths of their bookmarks, so a folder without
// bookmarks cannot outlive a save.
//
// The editor works on a tree of its own, whose nodes carry labels ("Indexy [1234]" for a
// bookmark) and a kind. Its moves are functions over that tree, addressed by paths of indexes,
// and OK turns it back into menu entries through the same AddBookmarkPath that loading uses, so
// that both keep the rule of distinct names within a level.
//
// Names are code page 1250 bytes; they are compared with the locale's case folding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::settings {

// One entry of the bookmark menu below its fixed entries: a folder while it has children,
// otherwise a bookmark on the message `id`.
struct BookmarkEntry {
    std::string name;
    int32_t id = 0;
    // Set on the entry that ended the path which created it. An entry keeps it when a later
    // path files entries under it, and with it the bookmark's picture, though as a folder it
    // no longer leads anywhere.
    bool bookmark = false;
    std::vector<BookmarkEntry> children = {};

    bool operator==(const BookmarkEntry&) const = default;
};

// The entries below the menu's three fixed ones, in menu order.
struct BookmarkTree {
    std::vector<BookmarkEntry> entries;

    bool operator==(const BookmarkTree&) const = default;
};

// Whether the name is the caption of one of the three fixed entries of the menu ("Přidat
// aktuální příspěvek", "Nastavení záložek" and the separator "-"; StoredTexts.h), without regard
// to case.
bool IsFixedCaption(std::string_view name);

// The first entry of the level whose name equals `name` without regard to case (the locale's
// folding, so "Články" and "ČLÁNKY" are one); null when there is none. At the top level the
// caller asks IsFixedCaption first, since the fixed entries stand before the tree.
BookmarkEntry* FindChildByCaption(std::vector<BookmarkEntry>& level, std::string_view name);

// Adds the folders and the bookmark that a path names, where missing. Each part before the last
// "|" is a level name, found without regard to case or appended at the end of its level; the
// deepest entry created becomes a bookmark on the ID after the last "|" (0 when that is no
// decimal number). When every name already exists nothing changes, and an existing entry keeps
// its ID. A path without "|", or one whose first name is a fixed caption, adds nothing. Returns
// whether an entry was created.
bool AddBookmarkPath(BookmarkTree& tree, std::string_view path);

// The paths of all bookmarks, depth first in menu order, as the side file stores them.
std::vector<std::string> SaveBookmarks(const BookmarkTree& tree);

// Replaces the tree by the bookmarks of the paths; empty paths are skipped.
void LoadBookmarks(BookmarkTree& tree, const std::vector<std::string>& paths);

void ClearBookmarks(BookmarkTree& tree);

// A bookmark's label in the editor: the name, " [", the ID, "]".
std::string BookmarkLabel(std::string_view name, int32_t id);

struct BookmarkLabelParts {
    std::string name;
    int32_t id = 0;

    bool operator==(const BookmarkLabelParts&) const = default;
};

// The name and the ID of a label, split at its last " [": the name before it, the ID from the
// text after it without the label's final character. A label without " [" is the whole name on
// ID 0; an ID text that is no decimal number gives 0.
BookmarkLabelParts SplitBookmarkLabel(std::string_view label);

// ---------------------------------------------------------------------------------------------
// The editor's tree

struct BookmarkNode {
    bool folder = false;
    // A folder's name, or BookmarkLabel(name, ID) of a bookmark.
    std::string label;
    bool expanded = false;
    std::vector<BookmarkNode> children = {};

    bool operator==(const BookmarkNode&) const = default;
};

using EditorTree = std::vector<BookmarkNode>;

// The indexes of a node from the top level down; empty for no node.
using NodePath = std::vector<size_t>;

// The editor's tree of the menu: folders (collapsed) and bookmarks in menu order.
EditorTree FillTreeFromMenu(const BookmarkTree& menu);

// Replaces the menu's entries by the bookmarks of the tree, in tree order, each given to
// AddBookmarkPath as its folders' labels, its name and its ID. Folders without bookmarks are
// left out; of two bookmarks with one name in one folder the first stays; folders of one name
// at one level become one.
void ApplyTreeToMenu(const EditorTree& tree, BookmarkTree& menu);

// The node at the path; null for the empty path or one that leads nowhere.
BookmarkNode* NodeAt(EditorTree& tree, const NodePath& path);
const BookmarkNode* NodeAt(const EditorTree& tree, const NodePath& path);

// True for a folder node and for no node at all.
bool IsFolderNode(const EditorTree& tree, const NodePath& path);

bool HasPreviousSibling(const EditorTree& tree, const NodePath& path);
bool HasNextSibling(const EditorTree& tree, const NodePath& path);

// Adds a folder: the last child of the selected folder, the last node of the selected
// bookmark's level, or the last top-level node when nothing is selected. The folder that holds
// it is expanded. Returns the new folder's path.
NodePath AddFolderNode(EditorTree& tree, const NodePath& selected, std::string name);

// The moves below return the node's path afterwards; a move that does not apply changes nothing
// and returns the path it was given.

// In front of the previous sibling.
NodePath MoveNodeUp(EditorTree& tree, const NodePath& path);
// Behind the next sibling.
NodePath MoveNodeDown(EditorTree& tree, const NodePath& path);
// Out of its folder to the end of the folder's own level; a top-level node goes to the end of
// the top level.
NodePath MoveNodeLeft(EditorTree& tree, const NodePath& path);

// Deletes the node with everything below it. Returns the node to select next: the next
// sibling, else the previous one, else the parent; empty when none is left.
NodePath DeleteNode(EditorTree& tree, const NodePath& path);

// Where a drop lands relative to the node under the point.
enum class DropPlace {
    OnLabel,    // on the node's label or icon
    Indent,     // in the indentation left of the node, not on an expand button
    BelowLast,  // in the empty area below the last node
    Elsewhere,  // right of a label, on an expand button: moves nothing
};

// Drops the dragged node at the target (ignored below the last node). Onto a bookmark it goes
// in front of it; onto a folder's label it becomes the folder's last child, into its
// indentation in front of it; below the last node it becomes the last top-level node. A node
// never goes into itself or its own descendants. The folder that receives it is expanded.
// Returns the node's new path, or nothing when it did not move.
std::optional<NodePath> DropNode(EditorTree& tree, const NodePath& dragged, const NodePath& target,
                                 DropPlace place);

}  // namespace tolvaro::settings
