#include "gui/import/AddFileDialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/import/InputReaders.h"
#include "core/settings/SideFile.h"
#include "core/store/Sqlite.h"
#include "gui/import/CopyAnimation.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "messages/MessageCatalogue.h"

namespace tolvaro::gui {
namespace {

QLabel* BoldLabel(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setMinimumWidth(80);
    return label;
}

QLabel* PlainLabel(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

}  // namespace

AddFileDialog::AddFileDialog(viewer::DatabaseSession& session, const settings::ImportRules& rules,
                             import::ImportRequest request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      session_(session),
      rules_(rules),
      request_(std::move(request)) {
    setObjectName("fAddFile");
    setWindowTitle(Cz("Načítám data..."));
    setModal(true);
    BuildControls();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void AddFileDialog::BuildControls() {
    lFile_ = PlainLabel("lFile", "lFile");
    lFile_->setAlignment(Qt::AlignCenter);
    lFile_->setTextFormat(Qt::PlainText);
    lFile_->setFixedWidth(340);
    llLine_ = PlainLabel(Cz("Řádek:"), "llLine");
    lLine_ = BoldLabel("0", "lLine");
    llMail_ = PlainLabel(Cz("Zpráva:"), "llMail");
    lMail_ = BoldLabel("0", "lMail");
    anPos_ = new CopyAnimation;
    anPos_->setFixedSize(anPos_->sizeHint());
    pbPos_ = new QProgressBar;
    pbPos_->setObjectName("pbPos");
    pbPos_->setRange(0, 100);
    pbPos_->setValue(0);
    pbPos_->setTextVisible(false);
    lResult_ = PlainLabel(QString(), "lResult");
    lResult_->setAlignment(Qt::AlignCenter);
    lResult_->setWordWrap(true);
    lResult_->setFixedWidth(340);
    lResult_->hide();
    lComment_ = PlainLabel(Cz("Komentář k přidávaným záznamům:"), "lComment");
    edComment_ = new QLineEdit;
    edComment_->setObjectName("edComment");
    btStop_ = new QPushButton(Cz("Stop"));
    btStop_->setObjectName("btStop");
    btStop_->setAutoDefault(false);
    btStop_->setMinimumWidth(90);
    connect(btStop_, &QPushButton::clicked, this, &AddFileDialog::btStopClick);

    auto* counters = new QGridLayout;
    counters->setHorizontalSpacing(8);
    counters->addWidget(llLine_, 0, 1, Qt::AlignRight);
    counters->addWidget(lLine_, 0, 2);
    counters->addWidget(llMail_, 1, 1, Qt::AlignRight);
    counters->addWidget(lMail_, 1, 2);
    counters->setColumnStretch(0, 1);
    counters->setColumnStretch(3, 1);

    auto* button = new QHBoxLayout;
    button->addStretch(1);
    button->addWidget(btStop_);
    button->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    layout->addWidget(lFile_);
    layout->addLayout(counters);
    layout->addWidget(anPos_, 0, Qt::AlignHCenter);
    layout->addWidget(pbPos_);
    layout->addWidget(lResult_);
    layout->addSpacing(4);
    layout->addWidget(lComment_);
    layout->addWidget(edComment_);
    layout->addSpacing(4);
    layout->addLayout(button);
}

void AddFileDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    // The run starts once the dialog is on screen, from the modal loop that shows it.
    QTimer::singleShot(0, this, &AddFileDialog::FormActivate);
}

void AddFileDialog::FormActivate() {
    stopFlag_ = false;
    // A long path keeps its beginning and its file name; the whole of it is in the tooltip.
    const QString input = PathToQt(request_.inputName);
    lFile_->setText(lFile_->fontMetrics().elidedText(input, Qt::ElideMiddle, lFile_->width()));
    lFile_->setToolTip(input);
    try {
        baseline_ = import::TakeBaseline(session_.Store());
    } catch (const store::EngineError& failure) {
        ShowError(this, QString::fromUtf8(failure.what()));
        SwitchToOk();
        return;
    }
    RunImport();
}

void AddFileDialog::RunImport() {
    // A web archive is read page by page with no known end: it shows the date of the page
    // being read instead of the share read.
    const bool shareKnown = import::ReaderOf(request_.kind).MeasuresShare();
    pbPos_->setVisible(shareKnown);
    pbPos_->setEnabled(shareKnown);
    llLine_->setText(shareKnown ? Cz("Řádek:") : Cz("Datum:"));
    llMail_->setText(Cz("Zpráva"));
    anPos_->Start();
    btStop_->setFocus();
    running_ = true;

    import::ImportCallbacks callbacks;
    callbacks.progress = [this](const import::ImportProgress& progress) {
        return ShowProgress(progress);
    };
    callbacks.warning = [this](const Failure& failure) {
        ShowError(this, messages::FailureText(failure));
    };
    {
        store::MessageWriter writer(session_.Store());
        result_ = import::RunImport(request_, rules_, writer, callbacks);
    }
    running_ = false;

    if (lastProgress_) ShowCounters(*lastProgress_);
    if (shareKnown) pbPos_->setValue(result_->final.percent);
    if (result_->exit == import::ImportExit::Failed)
        ShowFailure(*result_);
    else
        ShowSummary(*result_);
    anPos_->Stop();
    SwitchToOk();
    if (closeWhenEnded_) QDialog::reject();
}

// Updates come every message or two; painting each would cost more than the import itself, so
// the dialog is painted and the Stop button heard a few dozen times a second, and the last
// update is shown when the run ends. The counters change only through updates: a run shorter
// than 51 ticks leaves them at "0".
bool AddFileDialog::ShowProgress(const import::ImportProgress& progress) {
    constexpr qint64 kRepaintMs = 40;
    lastProgress_ = progress;
    if (shownAt_.isValid() && shownAt_.elapsed() < kRepaintMs) return stopFlag_;
    shownAt_.start();
    ShowCounters(progress);
    QCoreApplication::processEvents();
    return stopFlag_;
}

void AddFileDialog::ShowCounters(const import::ImportProgress& progress) {
    lMail_->setText(QString::number(progress.messageCount));
    if (import::ReaderOf(request_.kind).MeasuresShare()) {
        lLine_->setText(QString::number(progress.lineCount));
        pbPos_->setValue(progress.percent);
    } else {
        lLine_->setText(ToQt(progress.position));
    }
}

// What became of the messages read: stored, or skipped as the table already held them.
void AddFileDialog::ShowSummary(const import::ImportResult& result) {
    if (!baseline_) return;
    try {
        const int64_t added = session_.Store().CountRecords() - baseline_->rowsBefore;
        lResult_->setText(ToQt(messages::ImportSummary(result, added)));
        lResult_->show();
    } catch (const store::EngineError&) {
        // The report the OK button writes tells the store's failure.
    }
}

// The store's failures go to a plain message box, all others to an error dialog.
void AddFileDialog::ShowFailure(const import::ImportResult& result) {
    if (!result.failure) return;
    const std::string message = messages::FailureText(*result.failure);
    if (result.failure->code == FailureCode::StoreFailed)
        ShowPlainMessage(this, message);
    else
        ShowError(this, message);
}

void AddFileDialog::SwitchToOk() {
    okMode_ = true;
    btStop_->setText(Cz("&OK"));
    // While a stopped run finishes its message the button waits: a report written then would
    // miss that message.
    btStop_->setEnabled(!running_);
    if (!running_) {
        btStop_->setDefault(true);
        btStop_->setFocus();
    }
}

void AddFileDialog::btStopClick() {
    if (!okMode_) {
        SwitchToOk();
        stopFlag_ = true;
        return;
    }
    if (running_) return;
    WriteReport();
    accept();
}

void AddFileDialog::WriteReport() {
    if (!baseline_ || !result_) return;
    try {
        for (const import::JournalEntry& entry :
             import::ImportReport(session_.Store(), *baseline_, *result_,
                                  ToCp1250(edComment_->text()), settings::JournalTimestampNow()))
            session_.AppendJournalLine(entry.label, entry.text);
    } catch (const store::EngineError& failure) {
        ShowError(this, QString::fromUtf8(failure.what()));
    }
}

void AddFileDialog::reject() {
    if (!running_) {
        QDialog::reject();
        return;
    }
    stopFlag_ = true;
    closeWhenEnded_ = true;
}

// Esc does not close the dialog: it has no cancel button, and an Esc meant for the comment
// field must not lose the report.
void AddFileDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tolvaro::gui
