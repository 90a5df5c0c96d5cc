#include "gui/viewer/SessionModel.h"

#include <utility>

namespace tolvaro::gui {

SessionModel::SessionModel(session::FailureReporter report, QObject* parent)
    : QObject(parent), session_(std::move(report)) {
    session_.Cursor().SetRowChanged([this] { emit currentChanged(); });
}

search::SearchState& SessionModel::Search() {
    if (session_.IsOpen() && session_.Texts() != searchTexts_) {
        for (std::string& word : search_.findWords)
            word = text::Converted(word, searchTexts_, session_.Texts());
        searchTexts_ = session_.Texts();
    }
    return search_;
}

TextEncoding SessionModel::SearchTexts() {
    Search();
    return searchTexts_;
}

void SessionModel::ShowFoundView(bool on) {
    foundViewShown_ = on;
    search::ApplyFoundView(session_.Cursor(), search_.found, on);
    emit viewChanged();
}

}  // namespace tolvaro::gui
