#pragma once
// Opening links of the maker's companion applications: whether the desktop has an
// application for a link's scheme, and opening a link only when one takes it.
#include <QUrl>
#include <functional>

namespace companion {

// True when an application is registered for the link's scheme (web links always).
bool canOpen(const QUrl& url);
// Opens the link when something takes it; false otherwise.
bool open(const QUrl& url);

// Replaces both answers (tests): `handles` is asked for every link checked or opened and
// says whether something takes it. An empty function restores the desktop's answers.
void setOpenerForTesting(std::function<bool(const QUrl&)> handles);

}  // namespace companion
