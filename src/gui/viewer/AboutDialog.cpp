/*
 * Builds the about dialog and handles the mouse on its links. The links are ordinary labels:
 * AddLink tags each with its LinkKind in a dynamic property and installs the dialog as its event
 * filter. eventFilter reads the tag back and either calls OpenLink or emits copyRequested.
 * OpenLink takes the address from the label's own text, and for mail also the text of the version
 * label, so what is shown is also what is opened.
 */
#include "gui/viewer/AboutDialog.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <utility>

#include "gui/util/DialogButtons.h"
#include "gui/util/Icons.h"
#include "gui/util/QtText.h"
#include "gui/util/UrlOpener.h"

namespace tolvaro::gui {

namespace {

const QColor kBandColour(122, 150, 223);
const QColor kMailColour(128, 0, 128);
const QColor kWebColour(0, 0, 255);

// The build number of the compiled version; the project's version has three parts only.
constexpr int kBuildNumber = 0;

// The presence of this property is what makes a label a link for eventFilter.
const char* const kLinkKindProperty = "tolvaroLinkKind";

struct Maker {
    const char* name;
    const char* mail;
    const char* web;
};

// Each entry adds a name and two links to the dialog. The web text is opened just as it is shown
// and so needs its scheme, while the mail text gets "mailto:" from MailUrlText.
const Maker kMakers[] = {
    {"Tým Tolvaro", "tolvaro@example.org", "https://tolvaro.example.org"},
    {"Podpora uživatelů", "podpora@example.org", "https://podpora.example.org"},
};
const char* const kArchiveCaption = "Aktuální data archivu konference najdete na adrese:";
const char* const kArchiveAddress = "https://archiv.example.org";

// TOLVARO_VERSION has to be a quoted string literal for QStringLiteral. Without it the text is
// empty, VersionLabelText gives an empty label, and the mail's subject ends after "verze ".
QString CompiledVersion() {
#ifdef TOLVARO_VERSION
    return QStringLiteral(TOLVARO_VERSION);
#else
    return {};
#endif
}

void SetColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void SetBold(QWidget* widget, int pointSizeDelta = 0) {
    QFont font = widget->font();
    font.setBold(true);
    // The size is touched only for a non-zero delta: a 9 point font with the title's 8 becomes 17
    // points.
    if (pointSizeDelta) font.setPointSize(font.pointSize() + pointSizeDelta);
    widget->setFont(font);
}

QWidget* TitleBand(QWidget* parent) {
    auto* band = new QFrame(parent);
    // A child widget does not paint its Window colour by itself; without this the band's colour
    // would not show.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, kBandColour);
    band->setPalette(palette);

    auto* icon = new QLabel(band);
    icon->setPixmap(ApplicationIcon().pixmap(48, 48));
    auto* title = new QLabel(QStringLiteral("Tolvaro"), band);
    title->setObjectName("title");
    SetBold(title, 8);
    SetColour(title, Qt::white);

    auto* layout = new QHBoxLayout(band);
    layout->addWidget(icon);
    layout->addWidget(title, 1);
    return band;
}

}  // namespace

// The numbers pass through toInt, which drops leading zeros: "1.02.3" with build 7 gives "Verze:
// 1.2.3  (7)". Texts such as "1.2" or "1.2.3-beta" do not match and give an empty string.
QString VersionLabelText(const QString& version, int build) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch()) return {};
    return QStringLiteral("Verze:  %1.%2.%3  (%4)")
        .arg(match.captured(1).toInt())
        .arg(match.captured(2).toInt())
        .arg(match.captured(3).toInt())
        .arg(build);
}

QString MailUrlText(const QString& address, const QString& versionText) {
    QString url = QStringLiteral("mailto:") + address + QStringLiteral("?subject=Tolvaro verze ") +
                  versionText;
    // Only spaces are escaped, so neither text may hold "&" or "#", which would end the subject.
    // The label "Verze:  1.2.3  (0)" gives
    // "?subject=Tolvaro%20verze%20Verze:%20%201.2.3%20%20(0)", with double spaces kept.
    url.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return url;
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("aboutDialog");
    setWindowTitle(Cz("Informace o aplikaci"));
    // This call replaces all the flags QDialog had set, so Qt::Dialog has to be named again for
    // the dialog to stay a window of its own.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(TitleBand(panel));

    auto* freeware = new QLabel(QStringLiteral("freeware"), panel);
    SetBold(freeware);
    SetColour(freeware, kBandColour);
    panelLayout->addWidget(freeware, 0, Qt::AlignHCenter);

    int number = 1;
    for (const Maker& maker : kMakers) {
        auto* name = new QLabel(Cz(maker.name), panel);
        SetBold(name);
        panelLayout->addWidget(name);
        // Both links of a maker share one number, counted from 1: mailLink1 and webLink1, then
        // mailLink2 and webLink2. These are the names Link finds them by.
        const QString suffix = QString::number(number++);
        panelLayout->addWidget(AddLink("mailLink" + suffix, Cz(maker.mail), LinkKind::Mail, panel));
        panelLayout->addWidget(AddLink("webLink" + suffix, Cz(maker.web), LinkKind::Web, panel));
    }
    auto* archiveCaption = new QLabel(Cz(kArchiveCaption), panel);
    archiveCaption->setWordWrap(true);
    panelLayout->addSpacing(4);
    panelLayout->addWidget(archiveCaption);
    panelLayout->addWidget(AddLink("archiveLink", Cz(kArchiveAddress), LinkKind::Archive, panel));

    version_ = new QLabel(VersionLabelText(CompiledVersion(), kBuildNumber), this);
    version_->setObjectName("version");
    buttons_ = DialogButtons(*this, QDialogButtonBox::Ok);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(version_, 1);
    bottom->addWidget(buttons_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(bottom);
    setMinimumSize(313, 240);
    // The dialog takes its size from the layout's size hint, so it follows the fonts and captions,
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel* AboutDialog::AddLink(const QString& name, const QString& text, LinkKind kind,
                             QWidget* parent) {
    auto* link = new QLabel(text, parent);
    link->setObjectName(name);
    // Plain text keeps the label from treating the address as rich text; all clicks are handled by
    // the event filter.
    link->setTextFormat(Qt::PlainText);
    link->setCursor(Qt::PointingHandCursor);
    link->setProperty(kLinkKindProperty, static_cast<int>(kind));
    if (kind == LinkKind::Mail) {
        SetColour(link, kMailColour);
    } else {
        SetColour(link, kWebColour);
        QFont underlined = link->font();
        underlined.setUnderline(true);
        link->setFont(underlined);
    }
    link->installEventFilter(this);
    return link;
}

// Searches the whole tree of children and gives null for an unknown name. It also finds labels
// that are no links, such as "title".
QLabel* AboutDialog::Link(const QString& name) const {
    return findChild<QLabel*>(name);
}

void AboutDialog::OpenLink(const QLabel* label, LinkKind kind) const {
    // What the desktop makes of the link is not checked: there is nothing to tell the user.
    if (kind == LinkKind::Mail) {
        OpenUrl(QUrl(MailUrlText(label->text(), version_->text()), QUrl::TolerantMode));
    } else {
        OpenUrl(QUrl(label->text(), QUrl::TolerantMode));
    }
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    const QVariant kindValue = label ? label->property(kLinkKindProperty) : QVariant();
    // Validity is tested instead of the number because LinkKind::Mail is 0, the same number an
    // absent property would convert to.
    if (!kindValue.isValid()) return QDialog::eventFilter(watched, event);
    const auto kind = static_cast<LinkKind>(kindValue.toInt());

    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release that ends a double click is part of that double click, not a click.
        if (std::exchange(releaseEndsDoubleClick_, false)) return true;
        // The pressed label receives the release even when the pointer has left it, so dragging
        // off a link before letting go cancels the click.
        const bool inside = label->rect().contains(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && inside) {
            OpenLink(label, kind);
            return true;
        }
        if (mouse->button() == Qt::RightButton && kind != LinkKind::Archive) {
            emit copyRequested(label->text(), mouse->globalPosition().toPoint());
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        releaseEndsDoubleClick_ = true;
        // A mail link was already opened by the first release; leaving it out here avoids starting
        // a second mail.
        if (kind != LinkKind::Mail) OpenLink(label, kind);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::showEvent(QShowEvent* event) {
    // The base class may place the dialog itself, so it runs before the move.
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        // With an owner frame of 800 by 600 at (100, 100), the centre is (499, 399); a dialog of
        // 320 by 260 has its own centre at (159, 129) and so moves to (340, 270). Without a parent
        // it stays where Qt put it.
        move(owner->frameGeometry().center() - rect().center());
    }
}

}  // namespace tolvaro::gui
