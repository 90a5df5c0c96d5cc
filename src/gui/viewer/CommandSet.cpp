/*
 * A constant table describes every command, and the constructor walks it once, turning each row
 * into a QAction and storing the pointer in the member that the row names. Two compile-time checks
 * hold the table against the struct, so a command declared without a row, or given two rows, stops
 * the build. The owner passed in becomes the parent of the actions and groups, so it deletes them
 * and the struct's plain pointers hold only while it lives. The radio groups come last, since they
 * are filled from members that the table walk has just set.
 */
#include "gui/viewer/CommandSet.h"

#include <QActionGroup>
#include <QKeySequence>
#include <iterator>

#include "gui/util/Icons.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

// Whether a command toggles, and how it starts.
enum class Check { None, Off, On };

// The text fields left out of a row must stay empty strings, not null pointers: Command reads the
// first character of both keys and of the hint to see whether there is anything to set.
struct CommandRow {
    // A pointer to a data member, so a constant row can say which field it fills before any
    // CommandSet exists; the constructor applies it to its own object.
    QAction* CommandSet::*member;
    // Used twice, as the action's object name and as the name under which CommandIcon looks for
    // the picture, so a change here affects both. It is read as Latin-1 for the icon, so keep it
    // plain ASCII.
    const char* name;
    // An ampersand marks the letter that picks the entry in an open menu: K in "&Konec", D in
    // "Na&dpis". It need not be the first letter, which lets neighbours in one menu avoid a clash.
    const char* caption;
    // Empty for a command that has no shortcut, such as addData.
    const char* key = "";
    // A second key that Linux programs use for the command, where it takes none of the keys
    // above; the menu shows the first.
    const char* desktopKey = "";
    // Shown both in the status bar and as the tooltip.
    const char* hint = "";
    // Off and On both make the action a toggle and differ only in its first state; None leaves a
    // plain command.
    Check check = Check::None;
};

// One row per command, each field named, so that a command's caption, shortcut and hint stand
// together and cannot slide onto a neighbour.
constexpr CommandRow kCommands[] = {
    {.member = &CommandSet::newDatabase,
     .name = "newDatabase",
     .caption = "&Nová databáze",
     .key = "Ctrl+N",
     .hint = "Založení nové databáze příspěvků"},
    {.member = &CommandSet::openDatabase,
     .name = "openDatabase",
     .caption = "&Otevřít databázi",
     .key = "Ctrl+O",
     .hint = "Otevření existující databáze příspěvků"},
    {.member = &CommandSet::addData,
     .name = "addData",
     .caption = "&Přidat data",
     .hint = "Přidání nových příspěvků ze souboru do databáze"},
    {.member = &CommandSet::addFromWeb,
     .name = "addFromWeb",
     .caption = "Přidat konferenci z &webu…",
     .hint = "Stáhne archiv konference z webové adresy po měsících do databáze"},
    {.member = &CommandSet::updateLists,
     .name = "updateLists",
     .caption = "Aktualizovat konference",
     .hint = "Stáhne nové a změněné měsíce konferencí, které byly do databáze staženy z webu"},
    {.member = &CommandSet::exit,
     .name = "exit",
     .caption = "&Konec",
     .key = "Alt+X",
     .desktopKey = "Ctrl+Q",
     .hint = "Ukončení práce v tomto programu"},
    {.member = &CommandSet::find,
     .name = "find",
     .caption = "&Vyhledat",
     .key = "Ctrl+F",
     .hint = "Vyhledání výrazu v příspěvcích"},
    {.member = &CommandSet::findInText,
     .name = "findInText",
     .caption = "Hledat v příspěvku",
     .key = "Ctrl+F3",
     .hint = "Zadání slov, která se mají vyhledávat v příspěvku"},
    {.member = &CommandSet::findNextInText,
     .name = "findNextInText",
     .caption = "&Hledat další v příspěvku",
     .key = "F3",
     .hint = "Vyhledání hledaných slov v aktuálním příspěvku"},
    {.member = &CommandSet::goToMessage,
     .name = "goToMessage",
     .caption = "&Skok na zprávu",
     .key = "Ctrl+G",
     .hint = "Skok na zprávu zadaného ID nebo názvu (podle aktuálního třídění)"},
    {.member = &CommandSet::focusFilter,
     .name = "focusFilter",
     .caption = "&Filtr",
     .key = "Ctrl+L",
     .hint = "Filtrování seznamu podle slov v předmětu, autorovi a textu"},
    {.member = &CommandSet::settings,
     .name = "settings",
     .caption = "&Nastavení programu",
     .key = "Ctrl+S",
     .desktopKey = "Ctrl+,",
     .hint = "Nastavení programu"},
    {.member = &CommandSet::showHeader,
     .name = "showHeader",
     .caption = "&Hlavička",
     .hint = "Zobrazit (schovat) hlavičku zprávy",
     .check = Check::On},
    {.member = &CommandSet::showToolBar,
     .name = "showToolBar",
     .caption = "&Panel nástrojů",
     .hint = "Zobrazení (schování) panelu nástrojů",
     .check = Check::On},
    {.member = &CommandSet::showStatusBar,
     .name = "showStatusBar",
     .caption = "&Stavový řádek",
     .hint = "Zobrazení (schování) stavového řádku",
     .check = Check::On},
    {.member = &CommandSet::showIdColumn,
     .name = "showIdColumn",
     .caption = "&ID",
     .hint = "Zobrazení (schování) sloupce ID v seznamu zpráv",
     .check = Check::On},
    {.member = &CommandSet::showAuthorColumn,
     .name = "showAuthorColumn",
     .caption = "&Autor",
     .hint = "Zobrazení (schování) sloupce autor v seznamu zpráv",
     .check = Check::On},
    {.member = &CommandSet::showDateColumn,
     .name = "showDateColumn",
     .caption = "&Datum",
     .hint = "Zobrazení (schování) sloupce datum v seznamu zpráv",
     .check = Check::On},
    {.member = &CommandSet::showAll,
     .name = "showAll",
     .caption = "&Všechny zprávy",
     .key = "Shift+A",
     .hint = "Zobrazení všech zpráv",
     .check = Check::On},
    {.member = &CommandSet::showFound,
     .name = "showFound",
     .caption = "Vyhovující &zprávy",
     .key = "Shift+F",
     .hint = "Zobrazení zpráv, které vyhovují dotazu",
     .check = Check::Off},
    {.member = &CommandSet::saveSelection,
     .name = "saveSelection",
     .caption = "Uložit výběr",
     .hint = "Uložení výběru"},
    {.member = &CommandSet::loadSelection,
     .name = "loadSelection",
     .caption = "Načíst výběr",
     .hint = "Načtení výběru"},
    {.member = &CommandSet::wordWrap,
     .name = "wordWrap",
     .caption = "&Lámání řádek",
     .key = "Ctrl+W",
     .hint = "Zapnutí (vypnutí) lámání řádek v prohlížecím okně"},
    {.member = &CommandSet::saveSettings,
     .name = "saveSettings",
     .caption = "&Uložit nastavení",
     .hint = "Uložení nastavení do ini souboru"},
    {.member = &CommandSet::sortById,
     .name = "sortById",
     .caption = "&ID",
     .key = "Shift+I",
     .hint = "Třídění zpráv v seznamu dle ID",
     .check = Check::On},
    {.member = &CommandSet::sortBySubject,
     .name = "sortBySubject",
     .caption = "Na&dpis",
     .key = "Shift+S",
     .hint = "Třídění zpráv v seznamu dle nadpisu (subjektu) zprávy",
     .check = Check::Off},
    {.member = &CommandSet::sortByDate,
     .name = "sortByDate",
     .caption = "Podle data",
     .key = "Shift+D",
     .hint = "Třídění zpráv v seznamu dle data odeslání",
     .check = Check::Off},
    {.member = &CommandSet::sortByAuthor,
     .name = "sortByAuthor",
     .caption = "Podle autora",
     .key = "Shift+U",
     .hint = "Třídění zpráv v seznamu dle jména autora",
     .check = Check::Off},
    {.member = &CommandSet::sortByThreads,
     .name = "sortByThreads",
     .caption = "Podle vláken",
     .key = "Shift+T",
     .hint = "Zprávy v seznamu seskupené do vláken (odpovědi pod zprávou, na kterou odpovídají)",
     .check = Check::Off},
    {.member = &CommandSet::nextInThread,
     .name = "nextInThread",
     .caption = "Další ve vlákně",
     .key = "Ctrl+Shift+Down",
     .hint = "Skok na další zprávu téhož vlákna"},
    {.member = &CommandSet::priorInThread,
     .name = "priorInThread",
     .caption = "Předchozí ve vlákně",
     .key = "Ctrl+Shift+Up",
     .hint = "Skok na předchozí zprávu téhož vlákna"},
    {.member = &CommandSet::bookmarks,
     .name = "bookmarks",
     .caption = "Záložky",
     .key = "Ctrl+D",
     .hint = "Záložky do databáze"},
    {.member = &CommandSet::addBookmark,
     .name = "addBookmark",
     .caption = "Přidat aktuální příspěvek",
     .hint = "Přidá aktuální příspěvek do záložek"},
    {.member = &CommandSet::editBookmarks,
     .name = "editBookmarks",
     .caption = "Nastavení záložek",
     .hint = "Editace záložek (změna, mazání, ...)"},
    {.member = &CommandSet::copy,
     .name = "copy",
     .caption = "&Kopírovat",
     .key = "Ctrl+C",
     .hint = "Zkopíruje označenou část textu do schránky"},
    {.member = &CommandSet::selectAll,
     .name = "selectAll",
     .caption = "&Vybrat vše",
     .key = "Ctrl+A",
     .hint = "Označí celý text příspěvku"},
    {.member = &CommandSet::print,
     .name = "print",
     .caption = "Tisk příspěvku",
     .key = "Ctrl+P",
     .hint = "Vytiskne aktuální příspěvek"},
    {.member = &CommandSet::printPreview,
     .name = "printPreview",
     .caption = "Náhled tisku",
     .key = "Ctrl+Shift+P",
     .hint = "Ukáže, jak bude aktuální příspěvek vytištěn"},
    {.member = &CommandSet::mailToAuthor,
     .name = "mailToAuthor",
     .caption = "E-mail autorovi příspěvku"},
    {.member = &CommandSet::openLink, .name = "openLink", .caption = "Skok na URL"},
    {.member = &CommandSet::copyLink,
     .name = "copyLink",
     .caption = "Kopírovat URL",
     .hint = "Zkopíruje URL adresu do schránky"},
    {.member = &CommandSet::databaseInfo,
     .name = "databaseInfo",
     .caption = "&Informace o databázi",
     .key = "Shift+F1",
     .hint = "Informace o databázi"},
    {.member = &CommandSet::help,
     .name = "help",
     .caption = "&Nápověda",
     .key = "F1",
     .hint = "Nápověda k programu"},
    {.member = &CommandSet::about,
     .name = "about",
     .caption = "&O programu",
     .key = "Ctrl+F1",
     .hint = "Informace o programu Tolvaro"},
    {.member = &CommandSet::copyToClipboard,
     .name = "copyToClipboard",
     .caption = "&Kopírovat do schránky",
     .hint = "Zkopíruje označenou část textu do schránky"},
    {.member = &CommandSet::overview,
     .name = "overview",
     .caption = "&Přehled",
     .hint = "Přehled: zprávy po měsících, nejčastější autoři a vlákna"},
    {.member = &CommandSet::exportMbox,
     .name = "exportMbox",
     .caption = "Exportovat do mbox…",
     .hint = "Uloží vyhovující zprávy (nebo aktuální zprávu) do souboru mbox"},
    {.member = &CommandSet::exportPdf,
     .name = "exportPdf",
     .caption = "Exportovat do PDF…",
     .hint = "Vytiskne vyhovující zprávy (nebo aktuální zprávu) do souboru PDF"},
    {.member = &CommandSet::showSource,
     .name = "showSource",
     .caption = "Zobrazit zd&roj zprávy",
     .key = "Ctrl+U",
     .hint = "Ukáže původní podobu aktuální zprávy se všemi hlavičkami"},
};

// Compares each pair of rows once, because j starts after i: with three rows that is 0-1, 0-2 and
// 1-2. Two rows for one member would create two actions, and the second would overwrite the
// pointer to the first, which then lives on under the owner with its shortcut still set.
constexpr bool EachMemberOnce() {
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        for (size_t j = i + 1; j < std::size(kCommands); ++j) {
            if (kCommands[i].member == kCommands[j].member) return false;
        }
    }
    // Reached only when no pair matched. The count check below does not replace this one, nor this
    // one the count.
    return true;
}

// A member added to the struct but left out of the table would stay a null pointer.
static_assert(std::size(kCommands) == sizeof(CommandSet) / sizeof(QAction*));
// Equal counts alone would accept a table that names one member twice and forgets another. With
// repeats ruled out as well, the same count means that each member has exactly one row. The
// division by the pointer size relies on the struct holding nothing but QAction pointers; a field
// of another type or a virtual method would upset it.
static_assert(EachMemberOnce());

// Builds one action from its row. The owner is its parent and frees it, so the caller keeps a
// plain pointer and must not delete it. Nothing is connected here: what a command does is attached
// by the users of the set.
QAction* Command(QObject* owner, const CommandRow& row) {
    auto* action = new QAction(Cz(row.caption), owner);
    action->setObjectName(row.name);
    // The keys are collected first because setShortcuts replaces the whole list. For exit it
    // becomes Alt+X, Ctrl+Q in that order, for copy just Ctrl+C, and for addData it stays empty,
    // which leaves the action without a shortcut.
    QList<QKeySequence> keys;
    for (const char* key : {row.key, row.desktopKey})
        if (*key) keys << QKeySequence(QString::fromLatin1(key));
    action->setShortcuts(keys);
    // Rows without a hint, such as mailToAuthor and openLink, skip both calls; Qt then makes the
    // tooltip from the caption instead of showing an empty one.
    if (*row.hint) {
        action->setStatusTip(Cz(row.hint));
        action->setToolTip(Cz(row.hint));
    }
    // Checkable is set before the state, since a checked state counts only on a checkable action.
    // No slot is connected yet, so the change to checked for the rows that start On triggers no
    // work in the program.
    action->setCheckable(row.check != Check::None);
    action->setChecked(row.check == Check::On);
    // A null icon means that there is no picture for this name, and the action then shows as text
    // alone.
    const QIcon icon = CommandIcon(QString::fromLatin1(row.name));
    if (!icon.isNull()) action->setIcon(icon);
    return action;
}

}  // namespace

// The loop has to run before the groups are filled: until then the members are null, and addAction
// would be handed null pointers.
CommandSet::CommandSet(QObject* owner) {
    // The row for exit, for example, writes this->exit. The order of rows decides only the order
    // of creation, so rows may be moved freely.
    for (const CommandRow& row : kCommands) this->*row.member = Command(owner, row);
    // Exactly one member of each radio pair is checked.
    auto* view = new QActionGroup(owner);
    // An action group is exclusive by default, so checking showFound unchecks showAll, and
    // choosing the checked one again leaves it checked. The group does not pick a first choice
    // itself: that is the one row with Check::On, here showAll.
    view->addAction(showAll);
    view->addAction(showFound);
    auto* order = new QActionGroup(owner);
    // Among the five orders sortById is the row that starts On. A new sort order needs a line here
    // besides its table row; the compile-time checks do not notice when it is missing, and the
    // action would then toggle on its own while another order stays checked.
    order->addAction(sortById);
    order->addAction(sortBySubject);
    order->addAction(sortByDate);
    order->addAction(sortByAuthor);
    order->addAction(sortByThreads);
}

}  // namespace tolvaro::gui
