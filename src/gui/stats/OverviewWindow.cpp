/*
 * Keeps one set of counted figures and draws it as a bar chart, a table of authors and a table of
 * threads. Show() stores the figures, works out the busiest threads and the chart's span, picks
 * the period and refills all three; a later change of period rebuilds the chart alone from the
 * same figures. Bars and rows carry no message IDs: a click gives an index, the MessagesOf methods
 * turn it into IDs, and Choose() hands them to messagesChosen. The bars and rows on display must
 * therefore stay in step with collected_, busiest_ and span_.
 */
#include "gui/stats/OverviewWindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <utility>

#include "core/settings/RecentFiles.h"
#include "core/util/Failure.h"
#include "core/util/UserError.h"
#include "gui/util/FileChooser.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {
namespace {

// Read and written by SaveAsPng() under the same key, so that the folder chosen once is where the
// next dialog starts.
const char* const kPngFolderKey = "ExportPng";

// Starts without rows; the Fill methods set the count. The first column takes the spare width and
// the others shrink to their contents, so a long name or subject doesn't push the numbers out of
// view.
QTableWidget* FigureTable(const char* name, const QStringList& captions) {
    auto* table = new QTableWidget(0, static_cast<int>(captions.size()));
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(captions);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < captions.size(); ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    table->setToolTip(Cz("Klepnutím zobrazíte tyto zprávy v seznamu"));
    return table;
}

QTableWidgetItem* Cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// "40,0 %", as the command line writes shares.
QString ShareText(double share) {
    // The share is a fraction: 0.4 becomes "40.0" and then "40,0 %". QString::number ignores the
    // locale and writes a point without grouping, so one replacement is enough.
    return QString::number(share * 100, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) +
           Cz(" %");
}

}  // namespace

// The widgets are created without a parent and get one when the layouts and splitters take them
// in. The signals are connected last, so that filling the controls doesn't call handlers while
// there are no figures yet.
OverviewWindow::OverviewWindow(QWidget* parent)
    : QDialog(parent),
      period_(new QComboBox),
      foundOnly_(new QCheckBox(Cz("Jen &vyhovující zprávy"))),
      summary_(new QLabel),
      savePng_(new QPushButton(Cz("Uložit jako &PNG"))),
      chart_(new QChartView),
      authors_(FigureTable("topAuthors", {Cz("Autor"), Cz("Zpráv"), Cz("Podíl")})),
      threads_(FigureTable("busiestThreads", {Cz("Vlákno"), Cz("Zpráv")})) {
    setObjectName("overviewWindow");
    setWindowTitle(Cz("Přehled"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(960, 560);

    period_->setObjectName("overviewPeriod");
    // The order is fixed: ShownPeriod(), ShowPeriod() and Show() take index 0 for months and 1 for
    // years.
    period_->addItems({Cz("Po měsících"), Cz("Po letech")});
    foundOnly_->setObjectName("overviewFoundOnly");
    foundOnly_->setToolTip(Cz("Počítat jen zprávy, které vyhovují poslednímu dotazu"));
    summary_->setObjectName("overviewSummary");
    savePng_->setObjectName("overviewSavePng");
    chart_->setObjectName("activityChart");
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumSize(320, 240);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Cz("Zprávy:")));
    top->addWidget(period_);
    top->addSpacing(12);
    top->addWidget(foundOnly_);
    top->addSpacing(12);
    top->addWidget(summary_, 1);
    top->addWidget(savePng_);

    // The chart takes the left and the full height; the two lists stand beside it, one above
    // the other, so that each shows a dozen rows at the default size.
    auto* tables = new QSplitter(Qt::Vertical);
    auto titled = [](const char* title, QWidget* table) {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(Cz(title)));
        layout->addWidget(table);
        return box;
    };
    tables->addWidget(titled("Nejčastější autoři", authors_));
    tables->addWidget(titled("Nejživější vlákna", threads_));

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(chart_);
    split->addWidget(tables);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The two widths add up to the 960 of the default size; later resizing shares the difference 3
    // : 2 by the stretch factors.
    split->setSizes({600, 360});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(Cz("&Zavřít"));
    // Close has the reject role, so the box reports it as rejected. Closing only hides the window,
    // which keeps its figures and can be shown again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    connect(period_, &QComboBox::currentIndexChanged, this, [this] { BuildChart(); });
    // Runs for the user's own switching only, as Show() blocks the box's signals when it sets the
    // state itself.
    connect(foundOnly_, &QCheckBox::toggled, this, [this](bool on) {
        if (scopeChosen) scopeChosen(on);
    });
    connect(savePng_, &QPushButton::clicked, this,
            [this] { ShowFailuresOf(this, [this] { SaveAsPng(); }); });
    connect(authors_, &QTableWidget::cellClicked, this,
            [this](int row, int) { Choose(MessagesOfAuthor(row)); });
    connect(threads_, &QTableWidget::cellClicked, this,
            [this](int row, int) { Choose(MessagesOfThread(row)); });
}

// The order matters: the span must be known before the period is chosen and the chart built, and
// busiest_ before the threads are filled in, because those steps read the members and not the
// parameters.
void OverviewWindow::Show(stats::CollectedStats collected, bool overFoundSet, TextEncoding texts) {
    collected_ = std::move(collected);
    texts_ = texts;
    busiest_ = stats::BusiestThreads(collected_.threads, kBusiestThreads);
    {
        // Without the blocker a changed check mark would call scopeChosen, which starts another
        // count while the result of this one is being shown.
        const QSignalBlocker quiet(foundOnly_);
        foundOnly_->setChecked(overFoundSet);
    }
    span_ = stats::ChartSpanOf(collected_.stats);
    const QSignalBlocker quiet(period_);
    // 60 months are still shown by months, 61 by years. The signals are blocked because the chart
    // is built explicitly below: the combo box would build it a second time when the index
    // changes, and not at all when it stays the same.
    period_->setCurrentIndex(span_.monthEnd - span_.monthBegin > kMostMonths ? 1 : 0);
    BuildChart();
    FillAuthors();
    FillThreads();
}

void OverviewWindow::SetFoundSetAvailable(bool available) {
    // A checked box stays enabled even when the found set is gone, so that the user can still go
    // back to the whole database. Call this after Show(), which sets the check mark it reads.
    foundOnly_->setEnabled(available || foundOnly_->isChecked());
}

OverviewWindow::Period OverviewWindow::ShownPeriod() const {
    return period_->currentIndex() == 1 ? Period::Years : Period::Months;
}

void OverviewWindow::ShowPeriod(Period period) {
    // The chart follows through the combo box's signal; choosing the period already shown rebuilds
    // nothing.
    period_->setCurrentIndex(period == Period::Years ? 1 : 0);
}

int OverviewWindow::BarCount() const {
    // The end of a span is exclusive: months 5 to 29 of the figures make 24 bars, the last of them
    // month 28.
    return static_cast<int>(ShownPeriod() == Period::Years ? span_.yearEnd - span_.yearBegin
                                                           : span_.monthEnd - span_.monthBegin);
}

// Bars count from the start of the span, the figures from their own start: with monthBegin 5, bar
// 2 is months[7]. The index isn't checked here, so callers must keep it from 0 to BarCount() - 1.
size_t OverviewWindow::FigureOfBar(int index) const {
    return static_cast<size_t>(index) +
           (ShownPeriod() == Period::Years ? span_.yearBegin : span_.monthBegin);
}

QString OverviewWindow::BarCaption(int index) const {
    const size_t at = FigureOfBar(index);
    if (ShownPeriod() == Period::Years) return QString::number(collected_.stats.years[at].year);
    const stats::MonthCount& month = collected_.stats.months[at];
    return QStringLiteral("%1/%2").arg(month.month).arg(month.year);
}

QString OverviewWindow::BarToolTip(int index) const {
    const size_t at = FigureOfBar(index);
    const int64_t count = ShownPeriod() == Period::Years ? collected_.stats.years[at].messages
                                                         : collected_.stats.months[at].messages;
    return Cz("%1: %2 zpráv (klepnutím je zobrazíte)").arg(BarCaption(index)).arg(count);
}

std::vector<int32_t> OverviewWindow::MessagesOfBar(int index) const {
    // An index outside the chart gives an empty list, which Choose() ignores.
    if (index < 0 || index >= BarCount()) return {};
    const size_t at = FigureOfBar(index);
    if (ShownPeriod() == Period::Years) {
        return stats::IdsOfYear(collected_.places, collected_.stats.years[at].year);
    }
    const stats::MonthCount& month = collected_.stats.months[at];
    return stats::IdsOfMonth(collected_.places, month.year, month.month);
}

std::vector<int32_t> OverviewWindow::MessagesOfAuthor(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= collected_.stats.authors.size()) return {};
    // The table row serves directly as the index into stats.authors, so the table must list the
    // authors in the order they have there.
    return stats::IdsOfAuthor(collected_.places, row);
}

std::vector<int32_t> OverviewWindow::MessagesOfThread(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= busiest_.size()) return {};
    // A busiest thread is matched to its full list of IDs by its first message. Empty threads are
    // skipped before front(), which is undefined on an empty vector.
    const int32_t first = busiest_[static_cast<size_t>(row)].firstId;
    for (const stats::MessageThread& thread : collected_.threads)
        if (!thread.ids.empty() && thread.ids.front() == first) return thread.ids;
    return {};
}

// Builds a new chart from the stored figures and puts it in place of the old one, so nothing of
// the previous period or figures is left over. With no figures it still yields a valid chart
// without bars.
void OverviewWindow::BuildChart() {
    const bool years = ShownPeriod() == Period::Years;
    auto* set = new QBarSet(Cz("Zpráv"));
    QStringList captions;
    qint64 highest = 0;
    // Messages dated far outside the bulk are told apart rather than squeezing its bars.
    const int64_t outside = years ? span_.yearsOutside : span_.monthsOutside;
    // These totals cover all the figures and not just the bars shown, so they don't change with
    // the period.
    QString summary =
        Cz("Zpráv: %1, bez data: %2").arg(collected_.stats.messages).arg(collected_.stats.undated);
    if (outside > 0) summary += Cz(", mimo rozsah: %1").arg(outside);
    summary_->setText(summary);
    const int bars = BarCount();
    for (int index = 0; index < bars; ++index) {
        const size_t at = FigureOfBar(index);
        const int64_t count =
            years ? collected_.stats.years[at].messages : collected_.stats.months[at].messages;
        *set << static_cast<qreal>(count);
        captions << BarCaption(index);
        highest = std::max<qint64>(highest, count);
    }
    set->setColor(QColor(0x3a, 0x6e, 0xa5));
    set->setBorderColor(QColor(0x2a, 0x50, 0x78));
    // The set has one value for each bar, so the index it reports is the one MessagesOfBar() and
    // BarToolTip() expect.
    connect(set, &QBarSet::clicked, this, [this](int index) { Choose(MessagesOfBar(index)); });
    connect(set, &QBarSet::hovered, this, [this](bool over, int index) {
        if (over)
            QToolTip::showText(QCursor::pos(), BarToolTip(index));
        else
            QToolTip::hideText();
    });

    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.85);

    auto* chart = new QChart;
    chart->setTitle(years ? Cz("Zprávy po letech") : Cz("Zprávy po měsících"));
    chart->legend()->hide();
    chart->addSeries(series);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    if (years || bars <= kMonthCaptions) {
        auto* x = new QBarCategoryAxis;
        x->append(captions);
        // From 13 to 24 months the captions are turned upright to fit side by side; up to 12 they
        // stay level.
        if (!years && bars > 12) x->setLabelsAngle(-90);
        // Qt Charts measures a turned caption against the bar's width and shortens it to an
        // ellipsis, though it has the whole height below the axis.
        x->setTruncateLabels(false);
        // An axis must belong to the chart, as the series already does, before the series can be
        // attached to it.
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
    } else {
        // Too many months for a caption each: the years stand under their months.
        auto* x = new QCategoryAxis;
        // Bar n is centred on the value n, so half a unit on either side makes room for the whole
        // first and last bar.
        x->setRange(-0.5, bars - 0.5);
        x->setStartValue(-0.5);
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        const std::vector<stats::MonthCount>& months = collected_.stats.months;
        for (int index = 0; index < bars; ++index) {
            const size_t at = FigureOfBar(index);
            // The last bar is tested first, so months[at + 1] is read only while another bar
            // follows and never past the end of the span.
            const bool lastOfYear = index + 1 == bars || months[at + 1].year != months[at].year;
            // A category reaches from the end of the previous one to the value given. If bars 0 to
            // 9 are March to December 2003, "2003" spans -0.5 to 9.5 and stands in the middle, at
            // 4.5.
            if (lastOfYear) x->append(QString::number(months[at].year), index + 0.5);
        }
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
    }

    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%d"));
    // At least 1, so that a chart without messages doesn't get an axis of zero length.
    y->setRange(0, static_cast<qreal>(std::max<qint64>(highest, 1)));
    y->applyNiceNumbers();
    y->setTitleText(Cz("Zpráv"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);

    // The view takes over the new chart but releases the old one to the caller, so it is deleted
    // here, together with its series, axes and the connections of its bar set.
    QChart* old = chart_->chart();
    chart_->setChart(chart);
    delete old;
}

void OverviewWindow::FillAuthors() {
    const std::vector<stats::AuthorCount> top = stats::TopAuthors(collected_.stats, kTopAuthors);
    // The rows must exist before setItem() can fill them; the table owns the items and deletes
    // those it replaces.
    authors_->setRowCount(static_cast<int>(top.size()));
    for (size_t index = 0; index < top.size(); ++index) {
        const int row = static_cast<int>(index);
        authors_->setItem(row, 0, Cell(ToQt(top[index].author, texts_), false));
        authors_->setItem(row, 1, Cell(QString::number(top[index].messages), true));
        authors_->setItem(row, 2, Cell(ShareText(top[index].share), true));
    }
}

void OverviewWindow::FillThreads() {
    threads_->setRowCount(static_cast<int>(busiest_.size()));
    for (size_t index = 0; index < busiest_.size(); ++index) {
        const int row = static_cast<int>(index);
        // Rows keep the order of busiest_, which MessagesOfThread() relies on when a row is
        // clicked.
        threads_->setItem(row, 0, Cell(ToQt(busiest_[index].subject, texts_), false));
        threads_->setItem(row, 1, Cell(QString::number(busiest_[index].messages), true));
    }
}

void OverviewWindow::Choose(const std::vector<int32_t>& ids) {
    // Calling an unset std::function would throw, so a window nobody listens to ignores clicks.
    if (ids.empty() || !messagesChosen) return;
    messagesChosen(ids);
}

void OverviewWindow::SaveAsPng() {
    const std::string home = PathFromQt(QDir::homePath());
    const std::string start =
        settingsPath.empty() ? home : settings::ReadPath(settingsPath, kPngFolderKey, home);
    const QString chosen =
        ChooseFile(this, {Cz("Uložit jako PNG"), PathToQt(start),
                          Cz("Obrázky PNG (*.png)|*.png|Všechny soubory (*.*)|*.*"), true});
    if (chosen.isEmpty()) return;
    try {
        // Written before the picture is saved, so the folder is remembered even if the saving
        // fails.
        if (!settingsPath.empty())
            settings::WritePath(settingsPath, kPngFolderKey,
                                PathFromQt(QFileInfo(chosen).absolutePath()));
    } catch (const UserError&) {
        // The folder is only remembered for the next time; the chart is saved all the same.
    }
    // Only the file name is searched for a dot, not the folders: "/data/v1.2/graf" becomes
    // "graf.png" there, while "graf.old" keeps its name.
    const QString name = chosen.mid(chosen.lastIndexOf(QLatin1Char('/')) + 1);
    const QString path = name.contains(QLatin1Char('.')) ? chosen : chosen + QStringLiteral(".png");
    // The format is given explicitly, so the file is a PNG whatever its extension. The picture is
    // the chart as it is drawn in the window, at its current size.
    if (!chart_->grab().save(path, "PNG"))
        ShowError(this,
                  texts::FailureText(Failure(FailureCode::ExportNotWritten, PathFromQt(path))));
}

}  // namespace tolvaro::gui
