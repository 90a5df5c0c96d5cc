/*
 * Turns failure codes, search statuses, import counts and the results of index and upgrade work
 * into Czech sentences for the user. The literals here are UTF-8; Czech converts them to code page
 * 1250, and the pieces are then joined as bytes. Store errors pass through EngineReasonText, which
 * returns converted text, and the functions around it only put their own opening words before it.
 * FailureText handles the core's failure codes and appends some details unconverted, so whoever
 * fills those in supplies them in code page 1250. The functions keep no state, so they can be
 * called in any order.
 */
#include "texts/MessageCatalogue.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "core/util/Cp1250.h"

namespace tolvaro::texts {
namespace {

// Takes UTF-8 and gives code page 1250, so a text must pass through it exactly once: a second pass
// would read code page 1250 bytes as UTF-8. Pure ASCII pieces such as digits, ")" or " z " have
// the same bytes in both and are joined without it.
std::string Czech(std::string_view utf8) {
    return cp1250::FromUtf8(utf8);
}

// The text, then the path in parentheses on a line of its own.
std::string WithPath(std::string_view utf8, const std::string& path) {
    // Both arguments are converted here, so callers pass plain UTF-8. For the path /data/a.db the
    // result is the sentence, "\r" and then "(/data/a.db)".
    return Czech(utf8) + "\r(" + Czech(path) + ")";
}

// A database is named by its file's name without the extension, as the user knows it.
std::string TableNotOpened(const Failure& failure, std::string reason) {
    // The stem drops the folders and the last extension: /data/konference.db is shown as
    // "konference". Only the name is converted here; the reason is appended as it comes, so it
    // must already be in code page 1250.
    return Czech("Nepodařilo se otevřít tabulku ") +
           Czech(std::filesystem::path(failure.path).stem().string()) + "\r" + reason;
}

}  // namespace

// The code decides what the failure's other fields mean. The path may be a file, a folder, a web
// address or a server's name, and the line may be a line of the input or the status a server
// answered with. A new case has to read them as the place that reports the failure fills them in.
std::string FailureText(const Failure& failure) {
    // There is no default branch, so a compiler that checks switches over enumerations can point
    // out a code without words. At run time such a code leaves the switch and is answered with its
    // name from FailureCodeName.
    switch (failure.code) {
        case FailureCode::DatabaseMissing:
            return WithPath("Soubor zadaného jména neexistuje!", failure.path);
        case FailureCode::DatabaseUnreadable:
            return TableNotOpened(failure, Czech("Soubor nelze číst."));
        case FailureCode::DatabaseForeign:
            return TableNotOpened(failure, Czech("Soubor není databází tohoto programu."));
        case FailureCode::DatabaseNewer:
            return TableNotOpened(failure, Czech("Databázi vytvořila novější verze programu."));
        case FailureCode::DatabaseDamaged:
            return TableNotOpened(failure, Czech("Databáze je poškozená."));
        case FailureCode::DatabaseEngineFailure:
            // The detail is handed on without conversion, as TableNotOpened expects of a reason.
            // The cases for StoreFailed, OrderKeysFailed and FetchTlsFailed append theirs the same
            // way, so text put there has to be in code page 1250 beforehand.
            return TableNotOpened(failure, failure.detail);
        case FailureCode::DatabaseNotCreated:
            return Czech("Nepodařilo se vytvořit tabulku! (možná již existuje)");
        case FailureCode::FolderMissing:
            return Czech("Nepodařilo se vytvořit tabulku! (složka neexistuje)");
        case FailureCode::IndexNotCreated:
            return Czech("Nepodařilo se vytvořit index!");
        case FailureCode::SettingsNotSaved:
            return Czech("Nepodařilo uložit soubor s konfigurací \r") + Czech(failure.path);
        case FailureCode::InputNotOpened:
            return WithPath("Nepodařilo se otevřít soubor!", failure.path);
        case FailureCode::InputDirMissing:
            return WithPath("Zadaný adresář neexistuje!", failure.path);
        case FailureCode::UnexpectedEnd:
            return Czech("Neočekávaný konec souboru (") + std::to_string(failure.line) + ")";
        case FailureCode::PageEndedEarly:
            return Czech("Neočekávaný konec souboru!");
        case FailureCode::StoreFailed:
            return Czech("Chyba pči vkládání záznamu do databáze:\r\n") + failure.detail;
        case FailureCode::NotMbox:
            // The Czech quotation marks around From have bytes of their own in code page 1250, so
            // they survive the conversion. A character outside that code page could not be carried
            // over, which limits what may be written in these texts.
            return WithPath(
                "Soubor není poštovní schránka mbox: nezačíná řádkem „From “. Soubor zpráv, "
                "který uložil poštovní program, importujte jako „Data z jednoho souboru“.",
                failure.path);
        case FailureCode::OtherWebArchive:
            return WithPath(
                "Adresář obsahuje webový archiv jiného druhu (pipermail, hypermail nebo "
                "MHonArc). Stránky archivu hypermail nebo MHonArc importujte jako stránky "
                "zpráv; z archivu pipermail stáhněte měsíční soubory mbox (.txt.gz) a "
                "importujte je jako poštovní schránku mbox.",
                failure.path);
        case FailureCode::NoArchivePage:
            return WithPath(
                "V adresáři není žádná stránka webového archivu. Očekávají se složky měsíců se "
                "složkami dnů a stránkami zpráv, např. JAN/01/dlfaaaaa.htm.",
                failure.path);
        case FailureCode::NotMaildir:
            return WithPath("Adresář není složka Maildir: chybí v něm podadresáře cur a new.",
                            failure.path);
        case FailureCode::MailboxFileIsMbox:
            return WithPath(
                "Soubor je ve formátu mbox, nikoli textový export poštovního programu: začíná "
                "řádkem „From “ a není v něm žádný řádek konce zprávy. Importujte jej jako "
                "poštovní schránku mbox.",
                failure.path);
        case FailureCode::MailboxFileIsGzip:
            return WithPath(
                "Soubor je komprimovaný programem gzip, textový export poštovního programu se "
                "však čte nekomprimovaný. Komprimovanou poštovní schránku mbox (např. měsíční "
                "archiv konference .txt.gz) importujte jako poštovní schránku mbox, jiný soubor "
                "nejprve rozbalte.",
                failure.path);
        case FailureCode::MailboxFileNotText:
            return WithPath(
                "Soubor neobsahuje text, ale binární data: není to textový export poštovního "
                "programu ani jiný druh vstupních dat, který program umí načíst.",
                failure.path);
        case FailureCode::InputNotAFile:
            return WithPath(
                "Vstup není soubor, ale zařízení, roura nebo soket: z takového vstupu program "
                "zprávy nenačítá.",
                failure.path);
        case FailureCode::InputTooCompressed:
            // The ratio is written into the sentence, as are the 256 MB in the two cases below.
            // Nothing ties these words to the limits the reader applies, so a changed limit has to
            // be changed here too.
            return WithPath(
                "Soubor se rozbaluje do více než dvousetnásobku své velikosti, jako žádný archiv "
                "pošty: jeho čtení bylo zastaveno. Zprávy přečtené předtím jsou uloženy.",
                failure.path);
        case FailureCode::MessageTooLarge:
            // WithPath takes a view of this joined string, which is a temporary. It lives until
            // the whole return expression is done, by which time the converted copy has been made.
            return WithPath("Zpráva končící na řádku " + std::to_string(failure.line) +
                                " je větší než 256 MB nebo má tak dlouhý řádek, jako žádná "
                                "zpráva konference; nebyla uložena.",
                            failure.path);
        case FailureCode::LineShortened:
            return WithPath("Řádek " + std::to_string(failure.line) +
                                " je delší než 256 MB; uložen byl jen jeho začátek.",
                            failure.path);
        case FailureCode::AttachmentNotSaved:
            return Czech("Nepodařilo se uložit přílohu do souboru ") + Czech(failure.path);
        case FailureCode::ExportNotCreated:
            return WithPath("Nepodařilo se vytvořit soubor!", failure.path);
        case FailureCode::ExportNotWritten:
            return WithPath("Nepodařilo se zapsat soubor!", failure.path);
        case FailureCode::OrderKeysFailed:
            return Czech("Zprávy nelze seřadit.\r") + failure.detail;
        case FailureCode::FetchAddressInvalid:
            return WithPath("Adresa není webová adresa (http:// nebo https://).", failure.path);
        case FailureCode::FetchHostNotFound:
            // Here the path holds the server's name and stands inside the sentence, so WithPath
            // with its parentheses is not used. The next three cases do the same.
            return Czech("Server ") + Czech(failure.path) +
                   Czech(" nebyl nalezen. Zkontrolujte adresu a připojení k internetu.");
        case FailureCode::FetchConnectionRefused:
            return Czech("Server ") + Czech(failure.path) + Czech(" odmítl spojení.");
        case FailureCode::FetchTimedOut:
            return Czech("Server ") + Czech(failure.path) +
                   Czech(" přestal odpovídat (vypršel časový limit).");
        case FailureCode::FetchTlsFailed:
            return Czech("Zabezpečené spojení se serverem ") + Czech(failure.path) +
                   Czech(" se nepodařilo navázat:\r") + failure.detail;
        case FailureCode::FetchNotFound:
            return WithPath("Server na zadané adrese nic nemá (chyba 404).", failure.path);
        case FailureCode::FetchServerError:
            // The line field carries the server's status code: 503 gives "Server ohlásil chybu
            // 503." with the address below it. FetchRefused uses the field in the same way.
            return WithPath("Server ohlásil chybu " + std::to_string(failure.line) +
                                ". Zkuste to později, stažené měsíce zůstávají uloženy.",
                            failure.path);
        case FailureCode::FetchRefused:
            return WithPath(
                "Server odpověděl kódem " + std::to_string(failure.line) + " místo archivu.",
                failure.path);
        case FailureCode::FetchCutShort:
            return WithPath(
                "Spojení se přerušilo uprostřed přenosu; z neúplného měsíce nebylo nic uloženo.",
                failure.path);
        case FailureCode::FetchFailed:
            return WithPath("Stahování selhalo: " + failure.detail, failure.path);
        case FailureCode::FetchBrowserCheck:
            return WithPath(
                "Server vyžaduje ověření v prohlížeči: místo archivu poslal stránku, kterou musí "
                "vyřešit prohlížeč (JavaScript, cookies). Z takového serveru program archiv "
                "stáhnout neumí.",
                failure.path);
        case FailureCode::FetchNoArchive:
            return WithPath(
                "Na zadané adrese není archiv konference, který program umí stáhnout (Mailman, "
                "HyperKitty, mod_mbox, hypermail, MHonArc, public-inbox nebo adresář souborů "
                "mbox).",
                failure.path);
        case FailureCode::FetchNoLists:
            return Czech(
                "Databáze nebyla plněna z webu, není co aktualizovat. Zadejte adresu archivu "
                "konference.");
        case FailureCode::FetchFormatTooOld:
            return Czech(
                "Databáze první verze programu si nemůže pamatovat konference z webu. Převeďte "
                "ji do nového formátu.");
        case FailureCode::FetchNotSaved:
            return WithPath("Stažený měsíc se nepodařilo zapsat do dočasného souboru.",
                            failure.path);
        case FailureCode::NoMessagePages:
            return WithPath(
                "V adresáři není žádná stránka zprávy, jak je píší archivy hypermail a MHonArc "
                "(s poli zprávy v komentářích).",
                failure.path);
    }
    return FailureCodeName(failure.code);
}

// An empty string stands for a search that ran. A status added without a case here would also come
// back empty, and a caller that tests for emptiness would take it for success.
std::string SearchProblemText(search::SearchStatus status) {
    switch (status) {
        case search::SearchStatus::Ran:
            break;
        case search::SearchStatus::BadExpression:
            return Czech("Špatně zapsaný výraz!");
        case search::SearchStatus::WordTooLong:
            // The 200 is part of the words here and in the next case, not a value taken from the
            // search, so it has to be kept equal to the limit there by hand.
            return Czech("Hledané slovo je příliš dlouhé: jedno slovo smí mít nejvýše 200 znaků!");
        case search::SearchStatus::WordsDoNotFit:
            return Czech(
                "Hledaná slova se do vyhledávání nevejdou: dohromady smějí mít nejvýše 200 "
                "znaků (společný začátek slov se počítá jednou)!");
    }
    return {};
}

std::string FoundStatusText(int32_t found) {
    // Zero is not treated apart and would read "Bylo nalezeno 0 ..."; it is for the caller to
    // choose NoResultText when nothing was found.
    return Czech("Bylo nalezeno ") + std::to_string(found) +
           Czech(" příspěvků vyhovujících dotazu.");
}

std::string DatabaseTotalText(int32_t records) {
    return Czech("Celkem ") + std::to_string(records) + Czech(" záznamů v databázi.");
}

std::string NoResultText() {
    return Czech("Nebyl nalezen žádný příspěvek odpovídající dotazu!");
}

// The result is already in code page 1250, so callers append it to their converted words and must
// not pass it through Czech again.
std::string EngineReasonText(const store::EngineError& failure) {
    switch (failure.Fault()) {
        case store::EngineFault::Engine:
            // A plain engine error has no words of its own here; it leaves the switch, and the
            // engine's message is converted from UTF-8 and returned below.
            break;
        case store::EngineFault::FileReplaced:
            return Czech(
                "Soubor databáze už není tam, kde byl otevřen: byl přesunut nebo nahrazen "
                "jiným.");
        case store::EngineFault::SubstringIndexDamaged:
            return Czech("Rejstřík pro rychlé hledání je poškozený; vytvořte jej znovu.");
        case store::EngineFault::NoFullTextModule:
            return Czech("Databázový stroj programu neumí fulltextové hledání.");
    }
    return Czech(failure.what());
}

std::string EngineFailureText(const store::EngineError& failure) {
    return Czech("Chyba při práci s databází:\r") + EngineReasonText(failure);
}

std::string MessageNotReadText(const store::EngineError& failure) {
    return Czech("Zprávu se nepodařilo přečíst z databáze:\r") + EngineReasonText(failure);
}

std::string OrderKeysFailedText(const store::EngineError& failure) {
    // The reason goes in already converted, and FailureText appends it as it is. Going through the
    // failure code keeps one wording for this error, whether it arrives as an exception or as a
    // Failure.
    return FailureText({FailureCode::OrderKeysFailed, {}, EngineReasonText(failure)});
}

std::string OpenElsewhereText() {
    return Czech(
        "Databáze je otevřena i v jiném okně programu.\r"
        "Záložky, historie hledání a deník obou oken se při ukládání sloučí; zprávy přidané "
        "v jednom okně se ve druhém objeví, jakmile se do něj vrátíte.");
}

std::string SelectionNotSavedText() {
    return Czech("Nepodařilo se uložit výběr");
}

std::string SelectionNotLoadedText() {
    return Czech("Nepodařilo se načíst výběr");
}

std::string ImportSummary(const import::ImportResult& result) {
    // A reference into the result, not a copy; it is used only while the result is alive, and the
    // summary returned holds its own text.
    const import::ImportProgress& counts = result.final;
    std::string summary = Czech("Zpracováno zpráv: ") + std::to_string(counts.messageCount) +
                          Czech(", uloženo nových: ") + std::to_string(counts.storedCount) +
                          Czech(", přeskočeno již uložených: ") +
                          std::to_string(counts.skippedCount);
    // The first three counts are shown even when they are 0, but unreadable files are mentioned
    // only when there were some, so an ordinary import keeps its short line.
    if (counts.unreadableCount > 0)
        summary +=
            Czech(", nečitelných souborů vynecháno: ") + std::to_string(counts.unreadableCount);
    // Where messages are known by their identity, the reasons.
    if (counts.skippedSameMessageId > 0 || counts.skippedSameOriginal > 0) {
        // One count above zero is enough to bring in both reasons, so the other may read 0: with
        // 295 and 0 the line ends in "(stejné Message-ID: 295, stejný originál: 0)".
        summary += Czech(" (stejné Message-ID: ") + std::to_string(counts.skippedSameMessageId) +
                   Czech(", stejný originál: ") + std::to_string(counts.skippedSameOriginal) + ")";
    }
    return summary;
}

std::string ImportThreadNotStartedText(const std::string& systemMessage) {
    // The system's message is converted here, so the caller passes it in UTF-8, unlike the details
    // that FailureText appends unchanged.
    return Czech("Import nezačal: program nemohl spustit další vlákno.\r") + Czech(systemMessage);
}

std::string ImportNotStartedText(const store::EngineError& failure) {
    return Czech("Import nezačal: databázi se nepodařilo přečíst.\r") + EngineReasonText(failure);
}

std::string ImportReportFailedText(const store::EngineError& failure) {
    return Czech("Záznam o importu nelze sestavit: databázi se nepodařilo přečíst.\r") +
           EngineReasonText(failure);
}

namespace {

// The names are returned as UTF-8 literals, which need no freeing, and RecognisedKindText converts
// them. The question mark is left for a value that matches none of the kinds.
const char* KindName(import::InputKind kind) {
    switch (kind) {
        case import::InputKind::MailboxFile:
            return "textový export poštovního programu";
        case import::InputKind::WebArchive:
            return "webový archiv";
        case import::InputKind::Mbox:
            return "mbox";
        case import::InputKind::Maildir:
            return "Maildir";
        case import::InputKind::MessagePages:
            return "stránky zpráv (hypermail, MHonArc)";
    }
    return "?";
}

}  // namespace

std::string RecognisedKindText(import::InputKind kind, bool recognised) {
    // The flag chooses only the remark in parentheses; the kind is named either way. An mbox found
    // by its content gives "Druh vstupu: mbox (rozpoznáno podle obsahu)".
    return Czech("Druh vstupu: ") + Czech(KindName(kind)) +
           Czech(recognised ? " (rozpoznáno podle obsahu)" : " (jiný druh nebyl rozpoznán)");
}

// A megabyte is a million bytes here, not 1,048,576, and one decimal is kept: 12,345,678 bytes
// become 12.345678 and then "12,3 MB". Sizes under about 50,000 bytes show as "0,0 MB".
std::string Megabytes(int64_t bytes) {
    char text[32];
    // The largest 64-bit size gives 13 digits before the decimal point, so with the decimal and
    // the unit it fits well within the 32 characters.
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    std::string out = text;
    // The C locale decides which decimal separator snprintf writes. Where it is already a comma no
    // point is found, and the text stays as it is.
    if (const auto point = out.find('.'); point != std::string::npos) out[point] = ',';
    return out;
}

std::string SubstringIndexStateText(const store::SubstringIndexInfo& state) {
    // Checked first, because the size and the other flags mean something only for an index that
    // exists.
    if (!state.present) return Czech("není");
    std::string text = Megabytes(state.bytes);
    // The old format is tested before completeness, so an index that is both outdated and
    // incomplete gets only the remark about its format. Both remarks tell the user to build it
    // again.
    if (state.outdated)
        text += Czech(", starého formátu (vytvořte jej znovu)");
    else if (!state.complete)
        text += Czech(", neúplný (zprávy přidala jiná verze programu; vytvořte jej znovu)");
    return text;
}

std::string SubstringIndexBuiltText(int64_t bytes) {
    return Czech("Rejstřík pro rychlé hledání byl vytvořen: ") + Megabytes(bytes) + ".";
}

std::string SubstringIndexDroppedText() {
    return Czech("Rejstřík pro rychlé hledání byl odstraněn.");
}

std::string NoSubstringIndexText() {
    return Czech("Databáze rejstřík pro rychlé hledání nemá.");
}

std::string SubstringIndexFailedText(const store::EngineError& failure) {
    return Czech("Rejstřík pro rychlé hledání se nepodařilo změnit.\r") + EngineReasonText(failure);
}

// Only the outcomes that concern the new file show its path: a finished upgrade and a target that
// already exists. The others are explained without it.
std::string UpgradeResultText(const store::UpgradeResult& result, const std::string& newPath) {
    switch (result.status) {
        case store::UpgradeStatus::Upgraded: {
            // Built up line by line, each addition starting with its own "\r". With 3572 messages
            // the second line is the path in parentheses and the third reads "Převedeno zpráv:
            // 3572."
            std::string text = WithPath("Databáze byla převedena do nového formátu.", newPath) +
                               Czech("\rPřevedeno zpráv: ") + std::to_string(result.messages) + ".";
            if (!result.originals)
                text += Czech(
                    "\rPůvodní podoba zpráv v ní chybí, protože ji databáze z dřívější verze "
                    "programu neukládá (zdroj zprávy ani přílohy nejsou k dispozici).");
            // Independent of the remark about the originals above, so a database may get both, one
            // or neither.
            if (result.hadSubstringIndex)
                text += Czech(
                    "\rRejstřík pro rychlé hledání se nepřevádí; vytvořte jej v nové databázi "
                    "znovu.");
            return text;
        }
        case store::UpgradeStatus::Stopped:
            return Czech("Převod databáze byl zastaven; nová databáze nevznikla.");
        case store::UpgradeStatus::TargetExists:
            return WithPath("Soubor zadaného jména už existuje; převod jej nepřepíše.", newPath);
        case store::UpgradeStatus::AlreadyNewest:
            return Czech("Databáze už je v nejnovějším formátu.");
        case store::UpgradeStatus::Failed:
            // A failed upgrade leaves the switch for the return at the end, where the detail is
            // appended unconverted and so has to be in code page 1250 already.
            break;
    }
    return Czech("Databázi se nepodařilo převést do nového formátu.\r") + result.detail;
}

// Shows the two counts as they are and computes no percentage, so a total of 0 needs no special
// care.
std::string UpgradeProgressText(const store::UpgradeProgress& progress) {
    return Czech("Převod: ") + std::to_string(progress.messages) + " z " +
           std::to_string(progress.total) + Czech(" zpráv");
}

}  // namespace tolvaro::texts
