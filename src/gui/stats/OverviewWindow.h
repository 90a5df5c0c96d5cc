// "Přehled": the archive at a glance. A bar chart of the messages per month or per year, the
// twenty most frequent authors with their counts and shares and the busiest threads, over the
// whole database or over the found set. A click on a bar, an author or a thread hands that
// bar's messages to whoever shows them (the found view of the grid); the chart saves as PNG.
// The window only shows figures it is given; OverviewCommand collects them.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/stats/ArchiveStats.h"
#include "core/stats/ChartSpan.h"
#include "core/util/TextEncoding.h"

class QBarSet;
class QCheckBox;
class QComboBox;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tolvaro::gui {

class OverviewWindow : public QDialog {
    Q_OBJECT

  public:
    static constexpr size_t kTopAuthors = 20;
    static constexpr size_t kBusiestThreads = 15;
    // Months shown by default up to this many; a longer history is shown by years.
    static constexpr size_t kMostMonths = 60;
    // Months get a caption each up to this many; more show their years beneath them.
    static constexpr int kMonthCaptions = 24;

    enum class Period { Months, Years };

    explicit OverviewWindow(QWidget* parent);

    // New figures: the chart, the tables and the summary show them; the period goes back to
    // the one that suits the figures. The authors and subjects are in the texts' encoding.
    void Show(stats::CollectedStats collected, bool overFoundSet, TextEncoding texts);
    void SetFoundSetAvailable(bool available);

    Period ShownPeriod() const;
    void ShowPeriod(Period period);
    QChartView* Chart() const { return chart_; }
    QTableWidget* Authors() const { return authors_; }
    QTableWidget* Threads() const { return threads_; }
    QCheckBox* FoundOnly() const { return foundOnly_; }
    const stats::CollectedStats& Figures() const { return collected_; }

    // The messages of the bar (in the shown period), the author's row or the thread's row.
    std::vector<int32_t> MessagesOfBar(int index) const;
    std::vector<int32_t> MessagesOfAuthor(int row) const;
    std::vector<int32_t> MessagesOfThread(int row) const;
    // The bar's caption: "3/2003" or "2003".
    QString BarCaption(int index) const;
    // The text shown when the pointer is over the bar: its caption and its count.
    QString BarToolTip(int index) const;
    // The bars of the shown period cover the bulk of the messages (stats::ChartSpanOf).
    int BarCount() const;

    // Called with the messages the user picked by a click.
    std::function<void(const std::vector<int32_t>& ids)> messagesChosen;
    // Called when the user switched between the whole database and the found set.
    std::function<void(bool overFoundSet)> scopeChosen;
    // The settings file that remembers the folder of the last saved chart; none: the home
    // folder each time.
    std::string settingsPath;

  private:
    void BuildChart();
    // The index into the figures' months or years of a bar of the shown period.
    size_t FigureOfBar(int index) const;
    void FillAuthors();
    void FillThreads();
    void Choose(const std::vector<int32_t>& ids);
    void SaveAsPng();

    stats::CollectedStats collected_;
    stats::ChartSpan span_;
    TextEncoding texts_ = TextEncoding::Cp1250;
    std::vector<stats::ThreadCount> busiest_;
    QComboBox* period_;
    QCheckBox* foundOnly_;
    QLabel* summary_;
    QPushButton* savePng_;
    QChartView* chart_;
    QTableWidget* authors_;
    QTableWidget* threads_;
};

}  // namespace tolvaro::gui
