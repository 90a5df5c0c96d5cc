#include "gui/viewer/HelpDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/util/DialogButtons.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser) {
    setObjectName("helpDialog");
    setWindowTitle(Cz("Nápověda"));
    browser_->setObjectName("helpText");
    // Links to web pages go to the desktop's browser; the guide's own anchors stay here.
    browser_->setOpenExternalLinks(true);
    browser_->setSource(QUrl(QStringLiteral("qrc:/help/napoveda.html")));

    QDialogButtonBox* buttons = DialogButtons(*this, QDialogButtonBox::Close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addWidget(buttons);
    resize(660, 560);
}

}  // namespace tolvaro::gui
