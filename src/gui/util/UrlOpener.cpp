/*
 * Passes a URL to the hook or to QDesktopServices and returns the answer.
 */
#include "gui/util/UrlOpener.h"

#include <QDesktopServices>

namespace tolvaro::gui {

UrlOpenerHook urlOpenerHook;

bool OpenUrl(const QUrl& url) {
    if (urlOpenerHook) return urlOpenerHook(url);
    return QDesktopServices::openUrl(url);
}

}  // namespace tolvaro::gui
