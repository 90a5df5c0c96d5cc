#include "gui/viewer/CommandSet.h"

#include <QActionGroup>
#include <QKeySequence>

#include "gui/util/Icons.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

QAction* Command(QObject* owner, const char* name, const char* caption, const char* key,
                 const char* hint, bool checkable = false, bool checked = false) {
    auto* action = new QAction(Cz(caption), owner);
    action->setObjectName(name);
    if (key && *key) action->setShortcut(QKeySequence(QString::fromLatin1(key)));
    if (hint && *hint) {
        action->setStatusTip(Cz(hint));
        action->setToolTip(Cz(hint));
    }
    action->setCheckable(checkable);
    action->setChecked(checked);
    const QIcon icon = CommandIcon(QString::fromLatin1(name));
    if (!icon.isNull()) action->setIcon(icon);
    return action;
}

}  // namespace

CommandSet::CommandSet(QObject* owner)
    : acNew(
          Command(owner, "acNew", "&Nová databáze", "Ctrl+N", "Založení nové databáze příspěvků")),
      acOpenDB(Command(owner, "acOpenDB", "&Otevřít databázi", "Ctrl+O",
                       "Otevření existující databáze příspěvků")),
      acAddFile(Command(owner, "acAddFile", "&Přidat data", "",
                        "Přidání nových příspěvků ze souboru do databáze")),
      acExit(Command(owner, "acExit", "&Konec", "Alt+X", "Ukončení práce v tomto programu")),
      acFind(Command(owner, "acFind", "&Vyhledat", "Ctrl+F", "Vyhledání výrazu v příspěvcích")),
      acFindInText(Command(owner, "acFindInText", "Hledat v příspěvku", "Ctrl+F3",
                           "Zadání slov, která se mají vyhledávat v příspěvku")),
      acFindNextInText(Command(owner, "acFindNextInText", "&Hledat další v příspěvku", "F3",
                               "Vyhledání hledaných slov v aktuálním příspěvku")),
      acGoToMailNum(Command(owner, "acGoToMailNum", "&Skok na zprávu", "Ctrl+G",
                            "Skok na zprávu zadaného ID nebo názvu (podle aktuálního třídění)")),
      acSettings(
          Command(owner, "acSettings", "&Nastavení programu", "Ctrl+S", "Nastavení programu")),
      acHeader(Command(owner, "acHeader", "&Hlavička", "", "Zobrazit (schovat) hlavičku zprávy",
                       true, true)),
      acToolBar(Command(owner, "acToolBar", "&Panel nástrojů", "",
                        "Zobrazení (schování) panelu nástrojů", true, true)),
      acStatusBar(Command(owner, "acStatusBar", "&Stavový řádek", "",
                          "Zobrazení (schování) stavového řádku", true, true)),
      acID(Command(owner, "acID", "&ID", "", "Zobrazení (schování) sloupce ID v seznamu zpráv",
                   true, true)),
      acAutor(Command(owner, "acAutor", "&Autor", "",
                      "Zobrazení (schování) sloupce autor v seznamu zpráv", true, true)),
      acDate(Command(owner, "acDate", "&Datum", "",
                     "Zobrazení (schování) sloupce datum v seznamu zpráv", true, true)),
      acShowAll(Command(owner, "acShowAll", "&Všechny zprávy", "Shift+A", "Zobrazení všech zpráv",
                        true, true)),
      acShowFound(Command(owner, "acShowFound", "Vyhovující &zprávy", "Shift+F",
                          "Zobrazení zpráv, které vyhovují dotazu", true, false)),
      acSaveFilter(Command(owner, "acSaveFilter", "Uložit výběr", "", "Uložení výběru")),
      acLoadFilter(Command(owner, "acLoadFilter", "Načíst výběr", "", "Načtení výběru")),
      acWordWrap(Command(owner, "acWordWrap", "&Lámání řádek", "Ctrl+W",
                         "Zapnutí (vypnutí) lámání řádek v prohlížecím okně")),
      acSaveToINI(Command(owner, "acSaveToINI", "&Uložit nastavení", "",
                          "Uložení nastavení do ini souboru")),
      acSortID(Command(owner, "acSortID", "&ID", "Shift+I", "Třídění zpráv v seznamu dle ID", true,
                       true)),
      acSortSubject(Command(owner, "acSortSubject", "Na&dpis", "Shift+S",
                            "Třídění zpráv v seznamu dle nadpisu (subjektu) zprávy", true, false)),
      acBookmarks(Command(owner, "acBookmarks", "Záložky", "Ctrl+D", "Záložky do databáze")),
      acAddBookmark(Command(owner, "acAddBookmark", "Přidat aktuální příspěvek", "",
                            "Přidá aktuální příspěvek do záložek")),
      acBookmarkSetting(Command(owner, "acBookmarkSetting", "Nastavení záložek", "",
                                "Editace záložek (změna, mazání, ...)")),
      acCopy(Command(owner, "acCopy", "&Kopírovat", "Ctrl+C",
                     "Zkopíruje označenou část textu do schránky")),
      acSelectAll(
          Command(owner, "acSelectAll", "&Vybrat vše", "Ctrl+A", "Označí celý text příspěvku")),
      acPrint(Command(owner, "acPrint", "Tisk příspěvku", "Ctrl+P", "Vytiskne aktuální příspěvek")),
      acPrintPreview(Command(owner, "acPrintPreview", "Náhled tisku", "Ctrl+Shift+P",
                             "Ukáže, jak bude aktuální příspěvek vytištěn")),
      acMailToAutor(Command(owner, "acMailToAutor", "E-mail autorovi příspěvku", "", "")),
      acGoToURL(Command(owner, "acGoToURL", "Skok na URL", "", "")),
      acCopyURL(
          Command(owner, "acCopyURL", "Kopírovat URL", "", "Zkopíruje URL adresu do schránky")),
      acDBInfo(
          Command(owner, "acDBInfo", "&Informace o databázi", "Shift+F1", "Informace o databázi")),
      acHelp(Command(owner, "acHelp", "&Nápověda", "F1", "Nápověda k programu")),
      acInfo(Command(owner, "acInfo", "&O programu", "Ctrl+F1", "Informace o programu Tolvaro")),
      miCopyToClipboard(Command(owner, "miCopyToClipboard", "&Kopírovat do schránky", "",
                                "Zkopíruje označenou část textu do schránky")) {
    // Exactly one member of each radio pair is checked.
    auto* view = new QActionGroup(owner);
    view->addAction(acShowAll);
    view->addAction(acShowFound);
    auto* order = new QActionGroup(owner);
    order->addAction(acSortID);
    order->addAction(acSortSubject);
}

}  // namespace tolvaro::gui
