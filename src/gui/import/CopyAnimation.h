// The import dialog's animation: a sheet of paper travelling from a folder to the database, in
// place of the desktop's file-copy animation. It is painted by the program, so it looks the
// same on every desktop and needs no animation file.
#pragma once

#include <QTimer>
#include <QWidget>

namespace tolvaro::gui {

class CopyAnimation : public QWidget {
    Q_OBJECT

  public:
    explicit CopyAnimation(QWidget* parent = nullptr);

    void Start();
    void Stop();
    bool Running() const { return timer_.isActive(); }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Advance();

    QTimer timer_;
    int frame_ = 0;
};

}  // namespace tolvaro::gui
