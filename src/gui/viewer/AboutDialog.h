// AboutDialog: the program's title, version and the makers' contact links. It is created for one
// showing and released afterwards.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPoint>
#include <QString>
#include <QUrl>

class QLabel;
class QPushButton;

namespace tolvaro::gui {

// "Verze:  %d.%d.%d  (%d)" filled from a "major.minor.patch" text and the build number; empty
// when the text is no such version.
QString VersionLabelText(const QString& version, int build);

// "mailto:" + address + "?subject=Tolvaro verze " + the version label, every space written as
// "%20".
QString MailUrlText(const QString& address, const QString& versionText);

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return version_; }
    // The contact labels by object name: lMail1, lMail2, lWeb1, lWeb2, lArchive.
    QLabel* Link(const QString& name) const;

  signals:
    // A right button released over a maker's e-mail or web address: the main window puts the
    // text where its copy entry finds it and shows its popup at the pointer.
    void copyRequested(const QString& text, const QPoint& globalPos);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    enum class LinkKind { Mail, Web, Archive };

    QLabel* AddLink(const QString& name, const QString& text, LinkKind kind, QWidget* parent);
    void OpenLink(const QLabel* label, LinkKind kind) const;

    QLabel* version_;
    QDialogButtonBox* buttons_ = nullptr;
    bool releaseEndsDoubleClick_ = false;
};

}  // namespace tolvaro::gui
