/*
 * Asks for a save path with every file shown, starting in the folder of shownFile. The shown
 * file's name is preset only when presetName is set.
 */
#include "viewers/saveasdialog.h"

#include "viewers/viewerhost.h"
#include "widgets/userdialogs.h"

#include <QFileInfo>

QString askSaveAsPath(ViewerHost* host, const QString& shownFile, bool presetName) {
    UserDialogs::SaveRequest request;
    request.title = "Save as";
    request.folder = QFileInfo(shownFile).absolutePath();
    if (presetName)
        request.fileName = shownFile;
    request.filter = "All (*)";
    return UserDialogs::saveFileName(host->dialogParent(), request);
}
