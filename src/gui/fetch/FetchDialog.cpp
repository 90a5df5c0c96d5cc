/*
 * Asks for an archive's address and an optional first and last month, and closes with OK only when
 * they make sense together. The getters parse the fields anew at each call, so the checks and the
 * caller see the same trimmed text.
 */
#include "gui/fetch/FetchDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gui/util/DialogButtons.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

QLineEdit* MonthEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(Cz("RRRR-MM, nepovinné"));
    return edit;
}

// Gives nothing when the text does not parse as a month, so accept() looks for blank text
// separately.
std::optional<fetch::YearMonth> MonthOf(const QLineEdit* edit) {
    return fetch::ParseYearMonth(edit->text().trimmed().toStdString());
}

}  // namespace

FetchDialog::FetchDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("fetchDialog");
    setWindowTitle(Cz("Přidat konferenci z webu"));
    address_ = new QLineEdit(this);
    address_->setObjectName("fetchAddress");
    address_->setPlaceholderText(QStringLiteral("https://…"));
    address_->setMinimumWidth(420);
    since_ = MonthEdit(this, "fetchSince");
    until_ = MonthEdit(this, "fetchUntil");

    auto* form = new QFormLayout;
    // The form layout makes each label the buddy of its field, so the letter after & moves the
    // focus there; the three letters must differ.
    form->addRow(Cz("&Adresa archivu:"), address_);
    form->addRow(Cz("&Od měsíce:"), since_);
    form->addRow(Cz("&Do měsíce:"), until_);
    auto* hint = new QLabel(
        Cz("Archiv Mailmanu (pipermail, HyperKitty), mod_mbox, hypermail, MHonArc, public-inbox "
           "nebo adresář souborů mbox. Každý měsíc se stáhne a uloží jen jednou."),
        this);
    hint->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(DialogButtons(*this));
}

std::string FetchDialog::Address() const {
    return address_->text().trimmed().toStdString();
}

std::optional<fetch::YearMonth> FetchDialog::Since() const {
    return MonthOf(since_);
}

std::optional<fetch::YearMonth> FetchDialog::Until() const {
    return MonthOf(until_);
}

// Each early return leaves the dialog open with the text as typed; only the base call at the end
// closes it as accepted.
void FetchDialog::accept() {
    if (Address().empty()) {
        ShowError(this, Cz("Zadejte webovou adresu archivu konference."));
        return;
    }
    for (const QLineEdit* edit : {since_, until_}) {
        // Spaces alone count as blank and pass, while text that is neither blank nor a month is
        // refused.
        if (!edit->text().trimmed().isEmpty() && !MonthOf(edit)) {
            ShowError(this, Cz("Měsíc se zadává jako RRRR-MM, například 2026-03."));
            return;
        }
    }
    // Compared only when both are given. 2026-03 to 2026-01 is refused; 2026-03 to 2026-03 passes
    // as a single month.
    if (Since() && Until() && *Until() < *Since()) {
        ShowError(this, Cz("Poslední měsíc je dřívější než první."));
        return;
    }
    QDialog::accept();
}

}  // namespace tolvaro::gui
