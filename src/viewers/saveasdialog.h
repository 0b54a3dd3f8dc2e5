#pragma once

#include <QString>

class ViewerHost;

// The "Save as" dialog of the content panels: every file, starting in the current file's
// folder, optionally with the current file's name preset. Empty when cancelled.
QString askSaveAsPath(ViewerHost* host, bool presetCurrentName);
