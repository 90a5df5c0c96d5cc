#include "gui/viewer/DatabaseInfoDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/util/QtText.h"

namespace tolvaro::gui {

namespace {

QLabel* BoldCaption(const char* utf8, QWidget* parent) {
    auto* caption = new QLabel(Cz(utf8), parent);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    return caption;
}

QLabel* ValueLabel(const char* name, QWidget* parent) {
    auto* value = new QLabel(parent);
    value->setObjectName(name);
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return value;
}

// "Courier New" as the journal was written for; the hint lets the desktop substitute its own
// fixed-pitch face where that one is missing.
QFont JournalFont() {
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

DatabaseInfoDialog::DatabaseInfoDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("fDBInfo");
    setWindowTitle(Cz("Informace o databázi"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(507, 338);
    setMinimumSize(300, 300);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lName_ = ValueLabel("lName", frame);
    lPath_ = ValueLabel("lPath", frame);
    lRecordCount_ = ValueLabel("lRecordCount", frame);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(BoldCaption("Název:", frame), 0, 0);
    grid->addWidget(lName_, 0, 1);
    grid->addWidget(BoldCaption("Cesta:", frame), 1, 0);
    grid->addWidget(lPath_, 1, 1);
    grid->addWidget(BoldCaption("Počet záznamů:", frame), 2, 0);
    grid->addWidget(lRecordCount_, 2, 1);
    grid->setColumnStretch(1, 1);

    reComment_ = new QPlainTextEdit(this);
    reComment_->setObjectName("reComment");
    reComment_->setReadOnly(true);
    reComment_->setFont(JournalFont());
    reComment_->setLineWrapMode(QPlainTextEdit::NoWrap);
    reComment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reComment_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btOK_ = new QPushButton(Cz("&OK"), this);
    btOK_->setObjectName("btOK");
    btOK_->setDefault(true);
    connect(btOK_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(BoldCaption("Záznamy o plnění databáze:", this));
    layout->addWidget(reComment_, 1);
    layout->addLayout(buttons);
}

void DatabaseInfoDialog::Fill(const QString& name, const QString& path, qint64 count,
                              const std::vector<std::string>& journalCp1250) {
    lName_->setText(name);
    lPath_->setText(path);
    lRecordCount_->setText(QString::number(count));
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(journalCp1250.size()));
    for (const auto& line : journalCp1250) lines << ToQt(line);
    reComment_->setPlainText(lines.join(QLatin1Char('\n')));
}

void DatabaseInfoDialog::ShowFor(const QString& name, const QString& path, qint64 count,
                                 const std::vector<std::string>& journalCp1250) {
    Fill(name, path, count, journalCp1250);
    exec();
}

void DatabaseInfoDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        move(owner->frameGeometry().center() - rect().center());
    }
}

}  // namespace tolvaro::gui
