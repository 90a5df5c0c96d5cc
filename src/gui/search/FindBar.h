// Find in the message as a bar at the bottom of the pane: Ctrl+F while the pane has the keys
// opens it, what is typed is looked for as one goes (from where the last hit began), F3 and
// Shift+F3 (or the bar's buttons, Enter and Shift+Enter) go to the next and the previous hit, and
// Esc closes it and gives the keys back to the pane. The hits are the find-in-text core's
// (case ignored, diacritics as the settings say); the one gone to is selected, every other one
// marked in the find words' font. Ctrl+F elsewhere keeps opening the search dialog.
#pragma once

#include <QWidget>
#include <optional>

#include "core/search/FindInText.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QToolButton;

namespace tolvaro::gui {

class WindowServices;

class FindBar : public QWidget {
    Q_OBJECT
  public:
    explicit FindBar(WindowServices& window, QWidget* parent = nullptr);

    QLineEdit* Edit() const { return edit_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* PreviousButton() const { return previous_; }
    QToolButton* CloseButton() const { return close_; }
    // "nenalezeno" while the text typed is not in the message.
    QLabel* NotFound() const { return notFound_; }

    void Open();
    void Close();
    // From the end of the selection on, or back from its start; the top or the bottom again
    // when the message holds no further hit.
    void FindNext();
    void FindPrevious();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Direction { Forward, Back };
    void Typed();
    void Find(size_t from, Direction direction);
    void Select(const search::WordHit& hit, const QString& shown);
    void Mark(const QString& shown);
    void Unmark();
    // The keys the bar takes from the window's shortcuts while it is open: F3, Shift+F3, and
    // Ctrl+F, which opens it.
    bool TakesKey(const QKeyEvent& key) const;
    bool HandleKey(const QKeyEvent& key);

    WindowServices& window_;
    QTextEdit* pane_;
    QLineEdit* edit_;
    QPushButton* next_;
    QPushButton* previous_;
    QToolButton* close_;
    QLabel* notFound_;
};

}  // namespace tolvaro::gui
