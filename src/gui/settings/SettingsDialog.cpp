#include "gui/settings/SettingsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/settings/FontDialog.h"
#include "gui/util/FileChooser.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/DisplayFonts.h"

namespace tolvaro::gui {
namespace {

// Blanks at the ends of a prefix matter, so the lists and the example use a fixed-pitch font.
QFont FixedsysFont() {
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

QString Quoted(const QString& text) {
    return '"' + text + '"';
}

QPushButton* Button(const char* caption) {
    return new QPushButton(Cz(caption));
}

}  // namespace

SettingsDialog::SettingsDialog(settings::AppSettings& settings, std::function<void()> clearHistory,
                               QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      clearHistory_(std::move(clearHistory)),
      fonts_{&settings.display.normalFont, &settings.display.quoteFont, &settings.display.hrefFont,
             &settings.display.findFont} {
    setObjectName("fSettings");
    setWindowTitle(Cz("Nastavení"));

    lExample_ = new QLabel(Quoted({}));
    lExample_->setObjectName("lExample");
    lExample_->setTextFormat(Qt::PlainText);
    lExample_->setFont(FixedsysFont());
    lbRe_ = new QListWidget;
    lbRe_->setObjectName("lbRe");
    edRe_ = new QLineEdit;
    edRe_->setObjectName("edRe");
    button1_ = Button("Pů&vodní");
    btDel_ = Button("&Smaž");
    btAdd_ = Button("&Přidej");
    replies_ = {&settings_.importRules.replyPrefixes, lbRe_, edRe_, button1_, btDel_, btAdd_};
    lbEOM_ = new QListWidget;
    lbEOM_->setObjectName("lbEOM");
    edEOM_ = new QLineEdit;
    edEOM_->setObjectName("edEOM");
    button2_ = Button("Pů&vodní");
    btDelEOM_ = Button("&Smaž");
    btAddEOM_ = Button("&Přidej");
    markers_ = {&settings_.importRules.endMarkers, lbEOM_, edEOM_, button2_, btDelEOM_, btAddEOM_};
    button1_->setObjectName("Button1");
    btDel_->setObjectName("btDel");
    btAdd_->setObjectName("btAdd");
    button2_->setObjectName("Button2");
    btDelEOM_->setObjectName("btDelEOM");
    btAddEOM_->setObjectName("btAddEOM");

    btOK_ = Button("OK");
    btOK_->setObjectName("btOK");
    btOK_->setDefault(true);
    btCancel_ = Button("Storno");
    btCancel_->setObjectName("btCancel");
    connect(btOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch(1);
    closeButtons->addWidget(btOK_);
    closeButtons->addWidget(btCancel_);

    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(BuildFilterGroup(" Filtrování odpovědí ", replies_), 0, 0);
    layout->addWidget(BuildFilterGroup(" Nastavení konce zpráv ", markers_), 0, 1);
    layout->addWidget(BuildOtherGroup(), 1, 0);
    layout->addWidget(BuildColourGroup(), 1, 1);
    layout->addWidget(BuildSectionGroup(), 2, 0);
    layout->addLayout(closeButtons, 2, 1, Qt::AlignBottom);

    connect(lbRe_, &QListWidget::itemClicked, this, [this] { lbReClick(); });
    connect(lbRe_, &QListWidget::currentRowChanged, this, [this] {
        // Only the user's own moves through the list show the entry, as a click does.
        if (lbRe_->hasFocus()) lbReClick();
    });

    // The tab order runs group by group, as the controls are listed.
    QWidget* order[] = {lbRe_,
                        edRe_,
                        button1_,
                        btDel_,
                        btAdd_,
                        lbEOM_,
                        edEOM_,
                        button2_,
                        btDelEOM_,
                        btAddEOM_,
                        cbFindInNext_,
                        cbSaveAttach_,
                        edAttach_,
                        btAttach_,
                        cbConvertCharsets_,
                        cbIgnoreDiacritics_,
                        btClearHistory_,
                        fontButtons_[0],
                        fontButtons_[1],
                        fontButtons_[2],
                        fontButtons_[3],
                        cbColorFindWords_,
                        edFrom_,
                        edDate_,
                        edSubj_,
                        btOK_,
                        btCancel_};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    ShowSettings();
}

QGroupBox* SettingsDialog::BuildFilterGroup(const char* title, FilterList& filter) {
    auto* group = new QGroupBox(Cz(title));
    filter.list->setFont(FixedsysFont());
    filter.list->setMinimumSize(170, 150);
    filter.edit->setFixedWidth(110);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(filter.edit);
    for (QPushButton* button : {filter.add, filter.remove, filter.restore}) {
        button->setFixedWidth(110);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    auto* layout = new QGridLayout(group);
    if (filter.list == lbRe_) layout->addWidget(lExample_, 0, 0, 1, 2);
    layout->addWidget(filter.list, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->setColumnStretch(0, 1);

    const bool replies = filter.list == lbRe_;
    const char* question =
        replies ? "Opravdu chcete nastavit původní doporučené hodnoty pro filtrování začátků zpráv?"
                : "Opravdu chcete nastavit původní doporučené hodnoty pro filtrování konců zpráv?";
    auto builtIn = replies ? settings::BuiltInReplyPrefixes : settings::BuiltInEndMarkers;
    const FilterList* shown = &filter;
    connect(filter.add, &QPushButton::clicked, this, [this, shown] { AddEntry(*shown); });
    connect(filter.remove, &QPushButton::clicked, this, [this, shown] { DeleteEntry(*shown); });
    connect(filter.restore, &QPushButton::clicked, this,
            [this, shown, question, builtIn] { RestoreEntries(*shown, question, builtIn); });
    return group;
}

QGroupBox* SettingsDialog::BuildOtherGroup() {
    auto* group = new QGroupBox(Cz(" Další nastavení "));
    cbFindInNext_ =
        new QCheckBox(Cz("Pokud není slovo nalezeno v aktuálním  příspěvku, hledá se "));
    cbFindInNext_->setObjectName("cbFindInNext");
    auto* findInNextRest = new QLabel(Cz("v dalším (při vyhledávání v příspěvku klávesou F3)"));
    // The rest of the caption lines up with the caption's first line, after the box.
    findInNextRest->setIndent(style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                              style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
    cbSaveAttach_ = new QCheckBox(Cz("Ukládat přílohy na disk"));
    cbSaveAttach_->setObjectName("cbSaveAttach");
    edAttach_ = new QLineEdit;
    edAttach_->setObjectName("edAttach");
    auto* attachLabel = new QLabel(Cz("&Adresář pro přílohy:"));
    attachLabel->setBuddy(edAttach_);
    btAttach_ = Button("...");
    btAttach_->setObjectName("btAttach");
    btAttach_->setAutoDefault(false);
    btAttach_->setFixedWidth(btAttach_->fontMetrics().horizontalAdvance("...") + 16);
    cbConvertCharsets_ = new QCheckBox(Cz("Převádět znakové sady do CP1250"));
    cbConvertCharsets_->setObjectName("cbConvertCharsets");
    // The mail-file kinds declare their charsets and are always converted.
    cbConvertCharsets_->setToolTip(
        Cz("Platí pro textový soubor poštovního programu a webový archiv; "
           "mbox a Maildir se převádějí vždy."));
    cbIgnoreDiacritics_ = new QCheckBox(Cz("Nerozlišovat diakritiku při hledání"));
    cbIgnoreDiacritics_->setObjectName("cbIgnoreDiacritics");
    btClearHistory_ = Button("Smazat historii hledání");
    btClearHistory_->setObjectName("btClearHistory");
    btClearHistory_->setAutoDefault(false);

    auto* attachRow = new QHBoxLayout;
    attachRow->addWidget(edAttach_, 1);
    attachRow->addWidget(btAttach_);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(3);
    layout->addWidget(cbFindInNext_);
    layout->addWidget(findInNextRest);
    layout->addSpacing(4);
    layout->addWidget(cbSaveAttach_);
    layout->addWidget(attachLabel);
    layout->addLayout(attachRow);
    layout->addSpacing(4);
    layout->addWidget(cbConvertCharsets_);
    layout->addWidget(cbIgnoreDiacritics_);
    layout->addSpacing(4);
    layout->addWidget(btClearHistory_, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(cbFindInNext_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.searchOptions.findInNext = on; });
    connect(cbSaveAttach_, &QCheckBox::toggled, this, [this] { cbSaveAttachClick(); });
    connect(cbConvertCharsets_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.importRules.convertCharsets = on; });
    connect(cbIgnoreDiacritics_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.searchOptions.ignoreDiacritics = on; });
    connect(edAttach_, &QLineEdit::textEdited, this,
            [this](const QString& text) { settings_.importRules.attachDir = PathFromQt(text); });
    connect(btAttach_, &QPushButton::clicked, this, [this] { btAttachClick(); });
    connect(btClearHistory_, &QPushButton::clicked, this, [this] { btClearHistoryClick(); });
    return group;
}

QGroupBox* SettingsDialog::BuildColourGroup() {
    auto* group = new QGroupBox(Cz(" Barvičky "));
    const char* names[] = {"btNormal", "btQuote", "btHref", "btFind"};
    const char* captions[] = {"Normální", "> Quotace", "Odkaz", "Hledané slovo"};
    auto* layout = new QGridLayout(group);
    for (int index = 0; index < 4; ++index) {
        QPushButton* button = fontButtons_[index] = Button(captions[index]);
        button->setObjectName(names[index]);
        button->setAutoDefault(false);
        button->setMinimumSize(110, 28);
        layout->addWidget(button, index / 2, index % 2);
        connect(button, &QPushButton::clicked, this, [this, index] { btNormalClick(index); });
    }
    cbColorFindWords_ = new QCheckBox(Cz("Zvýraznit hledaná slova"));
    cbColorFindWords_->setObjectName("cbColorFindWords");
    layout->addWidget(cbColorFindWords_, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    connect(cbColorFindWords_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.display.colorFindWords = on; });
    return group;
}

QGroupBox* SettingsDialog::BuildSectionGroup() {
    auto* group = new QGroupBox(Cz(" Označení sekcí "));
    auto* layout = new QGridLayout(group);
    edFrom_ = SectionEdit(settings_.importRules.secFrom);
    edDate_ = SectionEdit(settings_.importRules.secDate);
    edSubj_ = SectionEdit(settings_.importRules.secSubj);
    const char* captions[] = {"From:", "Date:", "Subject:"};
    QLineEdit* edits[] = {edFrom_, edDate_, edSubj_};
    for (int row = 0; row < 3; ++row) {
        layout->addWidget(new QLabel(Cz(captions[row])), row, 0);
        layout->addWidget(edits[row], row, 1);
    }
    edFrom_->setObjectName("edFrom");
    edDate_->setObjectName("edDate");
    edSubj_->setObjectName("edSubj");
    return group;
}

QLineEdit* SettingsDialog::SectionEdit(std::string& label) {
    auto* edit = new QLineEdit;
    connect(edit, &QLineEdit::textEdited, this,
            [&label](const QString& text) { label = ToCp1250(text); });
    return edit;
}

void SettingsDialog::ShowSettings() {
    FillList(replies_);
    FillList(markers_);
    cbFindInNext_->setChecked(settings_.searchOptions.findInNext);
    cbSaveAttach_->setChecked(settings_.importRules.saveAttach);
    edAttach_->setText(PathToQt(settings_.importRules.attachDir));
    cbSaveAttachClick();
    cbConvertCharsets_->setChecked(settings_.importRules.convertCharsets);
    cbIgnoreDiacritics_->setChecked(settings_.searchOptions.ignoreDiacritics);
    cbColorFindWords_->setChecked(settings_.display.colorFindWords);
    edFrom_->setText(ToQt(settings_.importRules.secFrom));
    edDate_->setText(ToQt(settings_.importRules.secDate));
    edSubj_->setText(ToQt(settings_.importRules.secSubj));
    for (int index = 0; index < 4; ++index) ShowFontOnButton(index);
}

void SettingsDialog::FillList(const FilterList& filter) {
    QStringList entries;
    for (const std::string& entry : *filter.entries) entries << ToQt(entry);
    QStringList shown;
    for (int row = 0; row < filter.list->count(); ++row) shown << filter.list->item(row)->text();
    // The same entries keep their selection from the last showing.
    if (shown == entries) return;
    const QSignalBlocker quiet(filter.list);
    filter.list->clear();
    filter.list->addItems(entries);
}

void SettingsDialog::AddEntry(const FilterList& filter) {
    const QString text = filter.edit->text();
    if (text.isEmpty()) return;
    // Duplicates are let in; the settings load drops them at the next start.
    filter.entries->push_back(ToCp1250(text));
    const QSignalBlocker quiet(filter.list);
    filter.list->addItem(text);
}

void SettingsDialog::DeleteEntry(const FilterList& filter) {
    const int row = filter.list->currentRow();
    if (row < 0 || !filter.list->item(row)->isSelected()) return;
    filter.entries->erase(filter.entries->begin() + row);
    const QSignalBlocker quiet(filter.list);
    delete filter.list->takeItem(row);
}

void SettingsDialog::RestoreEntries(const FilterList& filter, const char* question,
                                    std::vector<std::string> (*builtIn)()) {
    if (!AskYesNo(this, Cz(question))) return;
    *filter.entries = builtIn();
    FillList(filter);
}

void SettingsDialog::lbReClick() {
    QListWidgetItem* selected = lbRe_->currentItem();
    const bool any = selected && selected->isSelected();
    lExample_->setText(Quoted(any ? selected->text() : QString()));
}

void SettingsDialog::cbSaveAttachClick() {
    settings_.importRules.saveAttach = cbSaveAttach_->isChecked();
    edAttach_->setEnabled(settings_.importRules.saveAttach);
    btAttach_->setEnabled(settings_.importRules.saveAttach);
}

void SettingsDialog::btAttachClick() {
    const QString chosen = ActiveDirectoryChooser()(this, Cz("Výběr adresáře"), QString());
    if (chosen.isEmpty()) return;
    edAttach_->setText(chosen);
    settings_.importRules.attachDir = PathFromQt(chosen);
}

void SettingsDialog::btClearHistoryClick() {
    if (clearHistory_) clearHistory_();
}

void SettingsDialog::btNormalClick(int index) {
    settings::FontSetting& font = *fonts_[index];
    const FontChoice initial{FontOf(font), ColorOf(font.color, palette())};
    const std::optional<FontChoice> chosen = ActiveFontChooser()(this, initial);
    if (!chosen) return;
    font.name = ToCp1250(chosen->font.family());
    if (chosen->font.pointSize() > 0) font.size = chosen->font.pointSize();
    // A colour left as it was keeps its stored form, so a system colour stays one.
    if (chosen->color != initial.color) font.color = StoredColorOf(chosen->color);
    font.style = (chosen->font.bold() ? settings::kFontBold : 0) |
                 (chosen->font.italic() ? settings::kFontItalic : 0) |
                 (chosen->font.underline() ? settings::kFontUnderline : 0) |
                 (chosen->font.strikeOut() ? settings::kFontStrikeOut : 0);
    ShowFontOnButton(index);
}

void SettingsDialog::ShowFontOnButton(int index) {
    QPushButton* button = fontButtons_[index];
    button->setFont(FontOf(*fonts_[index]));
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, ColorOf(fonts_[index]->color, palette()));
    button->setPalette(colours);
}

}  // namespace tolvaro::gui
