#include "viewers/saveasdialog.h"

#include "viewers/viewerhost.h"
#include "widgets/userdialogs.h"

#include <QFileInfo>

QString askSaveAsPath(ViewerHost* host, bool presetCurrentName) {
    const QString current = host->currentFile();
    UserDialogs::SaveRequest request;
    request.title = "Save as";
    request.folder = QFileInfo(current).absolutePath();
    if (presetCurrentName)
        request.fileName = current;
    request.filter = "All (*)";
    return UserDialogs::saveFileName(host->dialogParent(), request);
}
