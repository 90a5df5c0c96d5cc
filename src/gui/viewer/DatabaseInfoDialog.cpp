/*
 * Builds the dialog's widgets once in the constructor and replaces their contents on each use.
 * Fill sets the name, path, row count and journal text; ShowFor calls Fill and then exec, so it
 * returns only when the dialog is closed. Fill leaves the substring index line alone, so
 * SetSubstringIndex has to be called before ShowFor for the dialog to open with the current state.
 * showEvent centres the dialog over the window that owns it.
 */
#include "gui/viewer/DatabaseInfoDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/util/DialogButtons.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {

namespace {

// Starts from the label's own font and changes just the weight, so the caption keeps the face and
// size the label would have had.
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
    // A name or path that happens to look like markup is shown literally; Qt's automatic detection
    // could draw it as rich text.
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
    setObjectName("databaseInfoDialog");
    setWindowTitle(Cz("Informace o databázi"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(507, 338);
    setMinimumSize(300, 300);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    name_ = ValueLabel("name", frame);
    path_ = ValueLabel("path", frame);
    recordCount_ = ValueLabel("recordCount", frame);
    substringIndex_ = ValueLabel("substringIndex", frame);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(BoldCaption("Název:", frame), 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(BoldCaption("Cesta:", frame), 1, 0);
    grid->addWidget(path_, 1, 1);
    grid->addWidget(BoldCaption("Počet záznamů:", frame), 2, 0);
    grid->addWidget(recordCount_, 2, 1);
    grid->addWidget(BoldCaption("Rejstřík pro rychlé hledání:", frame), 3, 0);
    grid->addWidget(substringIndex_, 3, 1);
    grid->setColumnStretch(1, 1);

    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName("comment");
    comment_->setReadOnly(true);
    comment_->setFont(JournalFont());
    // Each journal line stays on one row, however long, and is read with the horizontal scroll
    // bar.
    comment_->setLineWrapMode(QPlainTextEdit::NoWrap);
    comment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comment_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    buttons_ = DialogButtons(*this, QDialogButtonBox::Ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(BoldCaption("Záznamy o plnění databáze:", this));
    layout->addWidget(comment_, 1);
    layout->addWidget(buttons_);
}

void DatabaseInfoDialog::Fill(const QString& name, const QString& path, qint64 count,
                              const std::vector<std::string>& journalCp1250) {
    name_->setText(name);
    path_->setText(path);
    recordCount_->setText(QString::number(count));
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(journalCp1250.size()));
    for (const auto& line : journalCp1250) lines << ToQt(line);
    // Replaces the whole text, so nothing of an earlier journal remains; an empty journal leaves
    // the box empty.
    comment_->setPlainText(lines.join(QLatin1Char('\n')));
}

void DatabaseInfoDialog::SetSubstringIndex(const QString& state) {
    substringIndex_->setText(state);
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
        // A 507 by 338 dialog has its own centre at (253, 168), so over an owner centred at (800,
        // 450) it moves to (547, 282). Without a parent this step is skipped.
        move(owner->frameGeometry().center() - rect().center());
    }
}

}  // namespace tolvaro::gui
