#include "gui/search/FindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/search/NumEdit.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

QComboBox* ModeList(const char* name) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->addItems({QStringLiteral("AND"), QStringLiteral("NOT")});
    list->setCurrentIndex(0);
    return list;
}

search::ConditionMode ModeOf(const QComboBox* list) {
    return list->currentIndex() == 1 ? search::ConditionMode::Not : search::ConditionMode::And;
}

}  // namespace

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("fFind");
    setWindowTitle(Cz("Vyhledávání"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    pcFind_ = new QTabWidget;
    pcFind_->setObjectName("pcFind");
    pcFind_->addTab(BuildNormalTab(), Cz("Obecné"));
    pcFind_->addTab(BuildSpecialTab(), Cz("Rozšířené"));
    pcFind_->addTab(BuildMethodTab(), Cz("Způsob"));

    btOK_ = new QPushButton(Cz("&OK"));
    btOK_->setObjectName("btOK");
    btOK_->setDefault(true);
    btCancel_ = new QPushButton(Cz("&Zrušit"));
    btCancel_->setObjectName("btCancel");
    connect(btOK_, &QPushButton::clicked, this, &FindDialog::accept);
    connect(btCancel_, &QPushButton::clicked, this, &FindDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK_);
    buttons->addWidget(btCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcFind_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    neCount_->setText(QStringLiteral("0"));
    pcFind_->setCurrentIndex(0);
    EnableConditions(false);
}

QWidget* FindDialog::BuildNormalTab() {
    auto* page = new QWidget;
    page->setObjectName("tsNormal");

    cbFindWord_ = new QComboBox;
    cbFindWord_->setObjectName("cbFindWord");
    cbFindWord_->setEditable(true);
    // The search command keeps the history; the combo only offers it.
    cbFindWord_->setInsertPolicy(QComboBox::NoInsert);
    // Completing from the history as one types turns "Hofman" and Enter into an older, longer
    // expression; what was typed is what runs, and the history stays in the drop-down.
    cbFindWord_->setCompleter(nullptr);
    cbFindWord_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbFindWord_->setMinimumContentsLength(36);
    auto* label = new QLabel(Cz("&Hledané slovo (výraz):"));
    label->setObjectName("Label1");
    label->setBuddy(cbFindWord_);

    cbCaseSensitiv_ = new QCheckBox(Cz("Rozlišovat malá a velká písmenka"));
    cbCaseSensitiv_->setObjectName("cbCaseSensitiv");
    cbIgnoreDiacritics_ = new QCheckBox(Cz("Nerozlišovat diakritiku"));
    cbIgnoreDiacritics_->setObjectName("cbIgnoreDiacritics");
    cbSubjectToo_ = new QCheckBox(Cz("Hledat i v subjectu zprávy"));
    cbSubjectToo_->setObjectName("cbSubjectToo");
    cbSubjectToo_->setChecked(true);
    cbSpecial_ = new QCheckBox(Cz("Použít rozšířené vyhledávání"));
    cbSpecial_->setObjectName("cbSpecial");
    connect(cbSpecial_, &QCheckBox::clicked, this, &FindDialog::cbSpecialClick);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(cbFindWord_);
    layout->addSpacing(8);
    layout->addWidget(cbCaseSensitiv_);
    layout->addWidget(cbIgnoreDiacritics_);
    layout->addWidget(cbSubjectToo_);
    layout->addWidget(cbSpecial_);
    layout->addStretch(1);
    return page;
}

QWidget* FindDialog::BuildSpecialTab() {
    auto* page = new QWidget;
    page->setObjectName("tsSpecial");

    cbSpec_ = new QCheckBox(Cz("Použít rozšířené vyhledávání"));
    cbSpec_->setObjectName("cbSpec");
    connect(cbSpec_, &QCheckBox::clicked, this, &FindDialog::cbSpecClick);

    auto* grid = new QGridLayout;
    auto addCondition = [this, grid](int row, const char* labelName, const char* caption,
                                     QLineEdit*& edit, const char* editName, QComboBox*& mode,
                                     const char* modeName) {
        edit = new QLineEdit;
        edit->setObjectName(editName);
        mode = ModeList(modeName);
        auto* label = new QLabel(Cz(caption));
        label->setObjectName(labelName);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(mode, row, 2);
        conditionControls_.insert(conditionControls_.end(), {label, edit, mode});
    };
    addCondition(0, "Label5", "Nadpis:", edSubject_, "edSubject", cbSubject_, "cbSubject");
    addCondition(1, "Label6", "Autor:", edFrom_, "edFrom", cbFrom_, "cbFrom");
    addCondition(2, "Label7", "Datum:", edDate_, "edDate", cbDate_, "cbDate");
    grid->setColumnStretch(1, 1);

    neCount_ = new NumEdit;
    neCount_->setObjectName("neCount");
    neCount_->SetEnableHexa(true);
    neCount_->setFixedWidth(80);
    auto* countLabel = new QLabel(Cz("Nalézt pouze prvních X příspěvků:"));
    countLabel->setObjectName("Label2");
    countLabel->setBuddy(neCount_);
    conditionControls_.insert(conditionControls_.end(), {countLabel, neCount_});

    auto* count = new QHBoxLayout;
    count->addWidget(countLabel);
    count->addWidget(neCount_);
    count->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(cbSpec_);
    layout->addSpacing(4);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addLayout(count);
    layout->addStretch(1);
    return page;
}

QWidget* FindDialog::BuildMethodTab() {
    auto* page = new QWidget;
    page->setObjectName("tsMethod");

    auto* group = new QGroupBox(Cz(" Způsob hledání "));
    group->setObjectName("rgMethod");
    auto* items = new QVBoxLayout(group);
    const char* captions[] = {"Hledat ve všech příspěvcích",
                              "Hledat pouze v těchto vybraných příspěvcích",
                              "Pokračovat v hledání (dohledat další)"};
    for (int method = 0; method < 3; ++method) {
        rgMethod_[method] = new QRadioButton(Cz(captions[method]));
        items->addWidget(rgMethod_[method]);
    }
    rgMethod_[0]->setChecked(true);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

void FindDialog::SetHistory(const std::vector<std::string>& history) {
    // Refilling the list would put its first entry into the edit; the typed text stays.
    const QString typed = cbFindWord_->currentText();
    cbFindWord_->clear();
    for (const std::string& entry : history) cbFindWord_->addItem(ToQt(entry));
    cbFindWord_->setCurrentIndex(-1);
    cbFindWord_->setEditText(typed);
}

std::string FindDialog::ExpressionText() const {
    return ToCp1250(cbFindWord_->currentText());
}

search::SearchRequest FindDialog::Request() const {
    search::SearchRequest request;
    request.Expression = ExpressionText();
    request.CaseSensitive = cbCaseSensitiv_->isChecked();
    request.IgnoreDiacritics = cbIgnoreDiacritics_->isChecked();
    request.SubjectToo = cbSubjectToo_->isChecked();
    request.Extended = cbSpecial_->isChecked();
    request.SubjectText = ToCp1250(edSubject_->text());
    request.SubjectMode = ModeOf(cbSubject_);
    request.AuthorText = ToCp1250(edFrom_->text());
    request.AuthorMode = ModeOf(cbFrom_);
    request.DateText = ToCp1250(edDate_->text());
    request.DateMode = ModeOf(cbDate_);
    request.Limit = search::LimitFromCountText(ToCp1250(neCount_->text()), request.Extended);
    request.Method = search::SearchMethod::All;
    if (rgMethod_[1]->isChecked()) request.Method = search::SearchMethod::WithinFound;
    if (rgMethod_[2]->isChecked()) request.Method = search::SearchMethod::Continue;
    return request;
}

void FindDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        move(owner->frameGeometry().center() - rect().center());
    }
    FormActivate();
}

void FindDialog::FormActivate() {
    pcFind_->setCurrentIndex(0);
    cbFindWord_->setFocus();
    rgMethod_[1]->setEnabled(foundSetAvailable_);
    rgMethod_[2]->setEnabled(foundSetAvailable_);
    rgMethod_[0]->setChecked(true);
}

void FindDialog::cbSpecialClick() {
    const bool on = cbSpecial_->isChecked();
    cbSpec_->setChecked(on);
    EnableConditions(on);
    if (on) pcFind_->setCurrentIndex(1);
}

void FindDialog::cbSpecClick() {
    const bool on = cbSpec_->isChecked();
    cbSpecial_->setChecked(on);
    EnableConditions(on);
}

void FindDialog::EnableConditions(bool enabled) {
    for (QWidget* control : conditionControls_) control->setEnabled(enabled);
}

}  // namespace tolvaro::gui
