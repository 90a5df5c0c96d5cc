// "Přidat konferenci z webu…": the list's web address and, optionally, the first and the last
// month to fetch (RRRR-MM). OK checks the months and says what is wrong with one.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "core/fetch/ArchiveListing.h"

class QLineEdit;

namespace tolvaro::gui {

class FetchDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FetchDialog(QWidget* parent);

    std::string Address() const;
    std::optional<fetch::YearMonth> Since() const;
    std::optional<fetch::YearMonth> Until() const;

    void accept() override;

  private:
    QLineEdit* address_;
    QLineEdit* since_;
    QLineEdit* until_;
};

}  // namespace tolvaro::gui
