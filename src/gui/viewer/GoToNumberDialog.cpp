/*
 * Asks for a message number and lets OK through only when it lies between 1 and the upper bound.
 * Accepting and reading the result share one parser, so both see the same number. The bound starts
 * at 0, which refuses every number until the caller sets it.
 */
#include "gui/viewer/GoToNumberDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/search/NumEdit.h"
#include "gui/util/DialogButtons.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {

std::optional<int> ParseMessageNumber(const QString& text) {
    bool ok = false;
    // The leading zero turns empty text into 0 and "12" into "012", still 12 in base 10. A typed
    // "-5" becomes "0-5" and fails, so no negative number results.
    const int number = (QLatin1Char('0') + text).toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return number;
}

GoToNumberDialog::GoToNumberDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("goToNumberDialog");
    setWindowTitle(Cz("Skok na zprávu"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* label = new QLabel(Cz("Číslo zprávy:"), this);
    number_ = new NumEdit(this);
    number_->setObjectName("number");
    number_->SetAcceptsHex(false);
    number_->setText(QStringLiteral("1"));
    label->setBuddy(number_);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(number_, 1);

    buttons_ = DialogButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int GoToNumberDialog::Number() const {
    return ParseMessageNumber(number_->text()).value_or(0);
}

void GoToNumberDialog::accept() {
    const std::optional<int> number = ParseMessageNumber(number_->text());
    // The empty check comes first, since the others read the value.
    if (!number || *number < 1 || *number > upperBound_) {
        QString message = Cz("Číslo zprávy musí být v intervalu 1 až ");
        message += QString::number(upperBound_);
        ShowError(this, message);
        return;
    }
    QDialog::accept();
}

void GoToNumberDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred at each showing, because the owner may have moved since the last one.
    if (parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        move(owner->frameGeometry().center() - rect().center());
    }
    FocusNumber();
}

bool GoToNumberDialog::event(QEvent* event) {
    // Coming back from another window selects the number again, so typing replaces it.
    if (event->type() == QEvent::WindowActivate) FocusNumber();
    return QDialog::event(event);
}

void GoToNumberDialog::FocusNumber() {
    number_->setFocus();
    number_->selectAll();
}

}  // namespace tolvaro::gui
