#pragma once

#include <QString>

class ViewerHost;

// The "Save as" dialog of the content panels: every file, starting in the folder of the file
// the panel shows, optionally with its name preset. Empty when cancelled.
QString askSaveAsPath(ViewerHost* host, const QString& shownFile, bool presetName);
