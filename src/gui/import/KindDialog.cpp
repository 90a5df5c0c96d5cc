#include "gui/import/KindDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/util/DialogButtons.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

std::optional<import::InputKind> AskWithDialog(KindDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Kind();
}

}  // namespace

KindDialog::KindDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("kindDialog");
    setWindowTitle(Cz("Výběr druhu vstupních dat"));

    kinds_ = new QGroupBox(Cz(" Výběr formátu vstupních dat "));
    kinds_->setObjectName("kinds");
    items_[0] =
        new QRadioButton(Cz("Data z jednoho souboru (který byl vygenerován poštovním klientem)"));
    items_[1] = new QRadioButton(Cz("Data ve více souborech (ve formátu archívu na webu)"));
    items_[2] = new QRadioButton(Cz("Poštovní schránka mbox (také komprimovaná .gz)"));
    items_[3] = new QRadioButton(Cz("Adresář Maildir"));
    auto* group = new QButtonGroup(this);
    auto* items = new QVBoxLayout(kinds_);
    items->setContentsMargins(12, 8, 12, 8);
    for (int index = 0; index < 4; ++index) {
        group->addButton(items_[index], index);
        items->addWidget(items_[index]);
    }
    items_[0]->setChecked(true);

    buttons_ = DialogButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(kinds_);
    layout->addWidget(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The items stand in the order of the kinds' numbers.
import::InputKind KindDialog::Kind() const {
    for (int index = 0;
index < 4; ++index)
        if (items_[index]->isChecked()) return static_cast<import::InputKind>(index);
return import::InputKind::MailboxFile;
}  // namespace tolvaro::gui

void KindDialog::SetKind(import::InputKind kind) {
    items_[static_cast<int>(kind)]->setChecked(true);
}

KindChooser& ActiveKindChooser() {
    static KindChooser chooser = AskWithDialog;
    return chooser;
}

}  // namespace tolvaro::gui
