/*
 * Builds the three-tab search dialog and turns its controls into a SearchRequest. The constructor
 * has the tabs built first, since the steps after them use the controls they create; from then on
 * the widgets themselves hold the values, and Request reads them afresh at each call. Two check
 * boxes on different tabs stand for the one extended mode: their click handlers keep them equal
 * and enable or disable the condition controls. Each showing returns to the first tab and the
 * first method, and takes over whether a found set is available.
 */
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
#include "gui/util/DialogButtons.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

// ModeOf reads the choice by its index, so the order of the items here is part of the meaning: 0
// is AND, 1 is NOT.
QComboBox* ModeList(const char* name) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->addItems({QStringLiteral("AND"), QStringLiteral("NOT")});
    list->setCurrentIndex(0);
    return list;
}

// Anything but index 1 counts as AND, also the -1 of a list with no current item.
search::ConditionMode ModeOf(const QComboBox* list) {
    return list->currentIndex() == 1 ? search::ConditionMode::Not : search::ConditionMode::And;
}

}  // namespace

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("findDialog");
    setWindowTitle(Cz("Vyhledávání"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    pages_ = new QTabWidget;
    pages_->setObjectName("pages");
    pages_->addTab(BuildNormalTab(), Cz("Obecné"));
    pages_->addTab(BuildSpecialTab(), Cz("Rozšířené"));
    pages_->addTab(BuildMethodTab(), Cz("Způsob"));

    buttons_ = DialogButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons_);
    // The dialog keeps the size its layout asks for, so the user can't resize it and it follows a
    // change of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // These steps need the tabs: limit_ and the list of condition controls are filled by
    // BuildSpecialTab. The conditions start disabled, to match the unchecked extended boxes.
    limit_->setText(QStringLiteral("0"));
    pages_->setCurrentIndex(0);
    EnableConditions(false);
}

QWidget* FindDialog::BuildNormalTab() {
    auto* page = new QWidget;
    page->setObjectName("generalPage");

    expression_ = new QComboBox;
    expression_->setObjectName("expression");
    expression_->setEditable(true);
    // The search command keeps the history; the combo only offers it.
    expression_->setInsertPolicy(QComboBox::NoInsert);
    // Completing from the history as one types turns "Hofman" and Enter into an older, longer
    // expression; what was typed is what runs, and the history stays in the drop-down.
    expression_->setCompleter(nullptr);
    // The width comes from the 36 characters set below, not from the longest entry, so a long
    // expression in the history doesn't widen the fixed-size dialog.
    expression_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    expression_->setMinimumContentsLength(36);
    auto* label = new QLabel(Cz("&Hledané slovo (výraz):"));
    label->setObjectName("expressionLabel");
    label->setBuddy(expression_);

    caseSensitive_ = new QCheckBox(Cz("Rozlišovat malá a velká písmenka"));
    caseSensitive_->setObjectName("caseSensitive");
    ignoreDiacritics_ = new QCheckBox(Cz("Nerozlišovat diakritiku"));
    ignoreDiacritics_->setObjectName("ignoreDiacritics");
    subjectToo_ = new QCheckBox(Cz("Hledat i v subjectu zprávy"));
    subjectToo_->setObjectName("subjectToo");
    subjectToo_->setChecked(true);
    extended_ = new QCheckBox(Cz("Použít rozšířené vyhledávání"));
    extended_->setObjectName("extended");
    // clicked, unlike toggled, is not sent by setChecked, so the handlers of the two extended
    // boxes can set each other's box without calling each other.
    connect(extended_, &QCheckBox::clicked, this, &FindDialog::ExtendedToggledOnGeneralPage);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(expression_);
    layout->addSpacing(8);
    layout->addWidget(caseSensitive_);
    layout->addWidget(ignoreDiacritics_);
    layout->addWidget(subjectToo_);
    layout->addWidget(extended_);
    layout->addStretch(1);
    return page;
}

QWidget* FindDialog::BuildSpecialTab() {
    auto* page = new QWidget;
    page->setObjectName("conditionsPage");

    extendedMirror_ = new QCheckBox(Cz("Použít rozšířené vyhledávání"));
    extendedMirror_->setObjectName("extendedMirror");
    connect(extendedMirror_, &QCheckBox::clicked, this,
            &FindDialog::ExtendedToggledOnConditionsPage);

    auto* grid = new QGridLayout;
    // Builds one row of the grid and stores the new edit and mode list in the members passed by
    // reference. The label joins the condition controls as well, so that it greys out with its
    // row.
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
    addCondition(0, "subjectLabel", "Nadpis:", subjectText_, "subjectText", subjectMode_,
                 "subjectMode");
    addCondition(1, "authorLabel", "Autor:", authorText_, "authorText", authorMode_, "authorMode");
    addCondition(2, "dateLabel", "Datum:", dateText_, "dateText", dateMode_, "dateMode");
    grid->setColumnStretch(1, 1);

    limit_ = new NumEdit;
    limit_->setObjectName("limit");
    limit_->SetAcceptsHex(true);
    limit_->setFixedWidth(80);
    auto* countLabel = new QLabel(Cz("Nalézt pouze prvních X příspěvků:"));
    countLabel->setObjectName("limitLabel");
    countLabel->setBuddy(limit_);
    // The limit belongs to the extended mode like the three rows, so it is enabled and disabled
    // with them. The extended box of this tab is left out of the list, or it could not be clicked
    // to turn the mode on.
    conditionControls_.insert(conditionControls_.end(), {countLabel, limit_});

    auto* count = new QHBoxLayout;
    count->addWidget(countLabel);
    count->addWidget(limit_);
    count->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(extendedMirror_);
    layout->addSpacing(4);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addLayout(count);
    layout->addStretch(1);
    return page;
}

QWidget* FindDialog::BuildMethodTab() {
    auto* page = new QWidget;
    page->setObjectName("methodPage");

    auto* group = new QGroupBox(Cz(" Způsob hledání "));
    group->setObjectName("method");
    auto* items = new QVBoxLayout(group);
    const char* captions[] = {"Hledat ve všech příspěvcích",
                              "Hledat pouze v těchto vybraných příspěvcích",
                              "Pokračovat v hledání (dohledat další)"};
    // The index is the method: Request reads item 1 as WithinFound and item 2 as Continue, and
    // PrepareForShowing disables these two. Reordering the captions means changing both.
    for (int method = 0; method < 3; ++method) {
        methodItems_[method] = new QRadioButton(Cz(captions[method]));
        items->addWidget(methodItems_[method]);
    }
    // The buttons share the group box as parent, which makes them exclusive: checking one unchecks
    // the others.
    methodItems_[0]->setChecked(true);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

void FindDialog::SetHistory(const std::vector<std::string>& history) {
    // Refilling the list would put its first entry into the edit; the typed text stays.
    const QString typed = expression_->currentText();
    expression_->clear();
    for (const std::string& entry : history) expression_->addItem(ToQt(entry));
    // Dropping the current entry also empties the edit, so the typed text has to be put back after
    // it.
    expression_->setCurrentIndex(-1);
    expression_->setEditText(typed);
}

std::string FindDialog::ExpressionText() const {
    return FromQt(expression_->currentText(), texts_);
}

// Changes nothing in the dialog, so it can be called repeatedly. The condition texts and modes are
// filled in even when the extended mode is off; Extended in the request tells the two cases apart.
search::SearchRequest FindDialog::Request() const {
    search::SearchRequest request;
    request.Expression = ExpressionText();
    request.CaseSensitive = caseSensitive_->isChecked();
    request.IgnoreDiacritics = ignoreDiacritics_->isChecked();
    request.SubjectToo = subjectToo_->isChecked();
    // Only the first tab's box is read; the click handlers keep the other one equal to it.
    request.Extended = extended_->isChecked();
    request.SubjectText = FromQt(subjectText_->text(), texts_);
    request.SubjectMode = ModeOf(subjectMode_);
    request.AuthorText = FromQt(authorText_->text(), texts_);
    request.AuthorMode = ModeOf(authorMode_);
    request.DateText = FromQt(dateText_->text(), texts_);
    request.DateMode = ModeOf(dateMode_);
    // The count goes through code page 1250 whatever the database's encoding is, and the extended
    // flag goes with it, as the limit depends on both.
    request.Limit = search::LimitFromCountText(ToCp1250(limit_->text()), request.Extended);
    // All holds unless one of the other two items is checked.
    request.Method = search::SearchMethod::All;
    if (methodItems_[1]->isChecked()) request.Method = search::SearchMethod::WithinFound;
    if (methodItems_[2]->isChecked()) request.Method = search::SearchMethod::Continue;
    return request;
}

// Centres the dialog over its owner's top-level window, so a place the user dragged it to is not
// kept for the next showing. With the owner's centre at (960, 540) and a dialog of 400 by 300,
// whose own centre is (199, 149), the top left corner goes to (761, 391). Without a parent the
// position is left alone.
void FindDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        move(owner->frameGeometry().center() - rect().center());
    }
    PrepareForShowing();
}

// The found set flag is read only here, so a change made while the dialog is open shows at the
// next showing. Checking the first item also makes sure that an item just disabled doesn't stay
// chosen.
void FindDialog::PrepareForShowing() {
    pages_->setCurrentIndex(0);
    expression_->setFocus();
    methodItems_[1]->setEnabled(foundSetAvailable_);
    methodItems_[2]->setEnabled(foundSetAvailable_);
    methodItems_[0]->setChecked(true);
}

void FindDialog::ExtendedToggledOnGeneralPage() {
    const bool on = extended_->isChecked();
    extendedMirror_->setChecked(on);
    EnableConditions(on);
    // Turning the mode on leads straight to the conditions it has enabled; turning it off leaves
    // the user on this tab.
    if (on) pages_->setCurrentIndex(1);
}

// The counterpart for the box on the conditions tab. The user is already beside the controls, so
// no tab is changed.
void FindDialog::ExtendedToggledOnConditionsPage() {
    const bool on = extendedMirror_->isChecked();
    extended_->setChecked(on);
    EnableConditions(on);
}

// Disabling keeps what was typed, so the conditions are there again when the mode is turned back
// on.
void FindDialog::EnableConditions(bool enabled) {
    for (QWidget* control : conditionControls_) control->setEnabled(enabled);
}

}  // namespace tolvaro::gui
