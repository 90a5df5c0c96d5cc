// The last resort for an error that no part of the program handles: the application catches
// it at the event dispatch, shows its message and lets the user go on or end the program.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <exception>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolvaro::gui {

// What the user chose in the exception dialog.
enum class ExceptionChoice { Continue, Terminate };

// The message of an exception as the user reads it: the core's UserError worded by the message
// catalogue, anything else taken as UTF-8.
QString ExceptionMessage(const std::exception& error);

// The type and the place, for the details part of the dialog.
QString ExceptionDetails(const std::exception* error, const QObject* receiver, const QEvent* event);

class ExceptionDialog : public QDialog {
    Q_OBJECT
  public:
    ExceptionDialog(const QString& message, const QString& details, QWidget* parent = nullptr);

    ExceptionChoice Choice() const { return choice_; }

    QPushButton* OkButton() const { return okButton_; }
    QPushButton* TerminateButton() const { return terminateButton_; }
    QPushButton* DetailsButton() const { return detailsButton_; }
    QPlainTextEdit* DetailsBox() const { return details_; }

  private:
    void Terminate();
    void ToggleDetails();

    ExceptionChoice choice_ = ExceptionChoice::Continue;
    QPushButton* okButton_;
    QPushButton* terminateButton_;
    QPushButton* detailsButton_;
    QPlainTextEdit* details_;
};

// When set, the dialog is not shown: the hook receives the message and the details and
// returns the user's choice. Tests set it; the program never does.
using ExceptionHook =
    std::function<ExceptionChoice(const QString& message, const QString& details)>;
extern ExceptionHook exceptionHook;

// Shows the dialog (or asks the hook) and returns the choice.
ExceptionChoice ReportUnhandledException(const QString& message, const QString& details);

class TolvaroApplication : public QApplication {
    Q_OBJECT
  public:
    TolvaroApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    // Shows the dialog; Terminate leaves every event loop with a failure status, which main()
    // then returns.
    void Report(const QString& message, const QString& details);

    bool reporting_ = false;
};

}  // namespace tolvaro::gui
