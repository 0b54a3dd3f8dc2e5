#pragma once

#include <QString>

// A page is saved into a fresh folder beside its destination and moved into place once the
// engine has written all of it, so that a failed save leaves the files it would have replaced
// as they were. Moves everything in `from` into `to`, replacing what has the same name (the
// page and, saved complete, its folder of parts); false with `error` set when one cannot be
// moved.
bool moveSavedPage(const QString& from, const QString& to, QString* error);
