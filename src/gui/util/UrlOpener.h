// Hands a URL to the desktop (the web browser, the mail program). The URL travels as a URL,
// never inside a shell command line, so nothing in a message can become a command.
#pragma once

#include <QUrl>
#include <functional>

namespace tolvaro::gui {

// When set, OpenUrl calls this instead of the desktop. Tests set it; the program never does.
using UrlOpenerHook = std::function<bool(const QUrl& url)>;
extern UrlOpenerHook urlOpenerHook;

// True when the desktop accepted the URL.
bool OpenUrl(const QUrl& url);

}  // namespace tolvaro::gui
