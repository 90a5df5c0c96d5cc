// NumEdit: a one-line edit that holds only digits, or hexadecimal digits when AcceptsHex is
// on. Keys that would type anything else are swallowed, and any text that still arrives
// (pasted, or set by the program) is cleaned of the characters it may not hold.
#pragma once

#include <QLineEdit>
#include <QString>

class QKeyEvent;

namespace tolvaro::gui {

class NumEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit NumEdit(QWidget* parent = nullptr);

    bool AcceptsHex() const { return acceptsHex_; }
    // Switching it off cleans the text at once; switching it on changes nothing.
    void SetAcceptsHex(bool enable);

    // Whether the character may stand in the text.
    static bool IsAllowedChar(QChar ch, bool hex);
    // Whether a typed character gets through: an allowed one or one of the editing controls
    // copy (3), backspace (8), paste (22) and cut (24).
    static bool IsAllowedKeyChar(QChar ch, bool hex);
    // The text without the characters it may not hold.
    static QString Filtered(const QString& text, bool hex);

  signals:
    // The text changed and holds only allowed characters.
    void numberChanged(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void TextChanged(const QString& text);

    bool acceptsHex_ = true;
};

}  // namespace tolvaro::gui
