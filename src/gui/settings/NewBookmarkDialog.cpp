#include "gui/settings/NewBookmarkDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/util/QtText.h"

namespace tolvaro::gui {

NewBookmarkDialog::NewBookmarkDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("fNewBookmark");
    setWindowTitle(Cz("Nová záložka"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    Label1_ = new QLabel(Cz("Název nové záložky:"), this);
    Label1_->setObjectName("Label1");
    edNazev_ = new QLineEdit(this);
    edNazev_->setObjectName("edNazev");
    edNazev_->setMinimumWidth(320);
    Label1_->setBuddy(edNazev_);

    btOK_ = new QPushButton(Cz("&OK"), this);
    btOK_->setObjectName("btOK");
    btOK_->setDefault(true);
    btCancel_ = new QPushButton(Cz("&Zrušit"), this);
    btCancel_->setObjectName("btCancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK_);
    buttons->addWidget(btCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1_);
    layout->addWidget(edNazev_);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QString NewBookmarkDialog::AskName(const QString& title, const QString& prompt) {
    setWindowTitle(title);
    Label1_->setText(prompt);
    return exec() == QDialog::Accepted ? edNazev_->text() : QString();
}

void NewBookmarkDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        move(owner->frameGeometry().center() - rect().center());
    }
    edNazev_->setFocus();
    edNazev_->selectAll();
}

}  // namespace tolvaro::gui
