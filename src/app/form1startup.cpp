#include "app/form1.h"
#include "app/fullscreen.h"
#include "app/statuspanels.h"
#include "core/config/commandline.h"
#include "core/config/inifile.h"
#include "core/config/linefile.h"
#include "core/config/settings.h"
#include "loaders/localpath.h"
#include "viewers/text/textpanel.h"
#include "widgets/shelllist.h"
#include "widgets/shelltree.h"
#include "widgets/userdialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

namespace {

// Messages and menu texts are UTF-8; paths keep their bytes (see localpath.h).
QString uiText(const std::string& text) {
    return QString::fromStdString(text);
}

std::string pathBytes(const QString& path) {
    return localPath(path).native();
}

} // namespace

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_startedUp) {
        m_startedUp = true;
        FormShow();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::FormShow() {
    // A config.ini that exists but cannot be read is reported and left alone: the program runs
    // on the defaults and never writes it back, so no setting of the user's is lost.
    auto config = lumetra::IniFile::tryLoad(m_paths.ConfigPath);
    m_configRead = config.ok();
    if (!m_configRead)
        warn(uiText(config.error().message));
    const lumetra::Settings settings =
        lumetra::readSettings(m_configRead ? *config : lumetra::IniFile());
    ShowGrid = settings.showGrid();
    KeepHistory = settings.keepHistory();
    RetainSettings = settings.retainSettings();
    SlideShowSeconds = settings.slideShowInterval;
    Timer2->setInterval(SlideShowSeconds * 1000);
    FullScreen->setTarget(this);
    PanelRichedit->applyFontSettings(settings.font);
    PanelRichedit->setAnsiCodePage(settings.ansiCodePage);
    m_ansiCodePage = settings.ansiCodePage;

    m_startUpComplete = loadStartupData(settings);
}

bool TForm1::loadStartupData(const lumetra::Settings& settings) {
    // A data file that cannot be read stops the start-up here: the window opens with what
    // was set up so far, as the message says.
    const auto fileTypes = lumetra::readLineFile(m_paths.FileTypesPath);
    if (!fileTypes) {
        warn(uiText(fileTypes.error().message));
        return false;
    }
    FileTypeTable = lumetra::FileTypeTable(*fileTypes);
    list->setFileTypeTable(FileTypeTable);
    BaseCaption = windowTitle();
    SetPreviewEnabled(true);
    list->setGridLines(ShowGrid);
    ShowFileListsGrids1->setChecked(ShowGrid);
    list->setHideFolders(!settings.showFolders());
    ShowFoldersinFileList1->setChecked(settings.showFolders());
    PanelBlank->setText(QString());
    bringToFront(PanelBlank);

    if (KeepHistory) {
        const auto history = lumetra::readLineFile(m_paths.HistoryPath);
        if (!history) {
            warn(uiText(history.error().message));
            return false;
        }
        HistoryList = lumetra::HistoryList(*history);
        m_historyRead = true;
        RebuildHistoryMenu();
    }
    if (!settings.iniDir.empty())
        tree->selectPath(fromLocalPath(settings.iniDir));
    CurrentMode = lumetra::PreviewMode::Normal;
    SetViewMode(settings.viewMode + 1);
    SetLayout(settings.layout + 1);

    const auto filters = lumetra::readLineFile(m_paths.FilterListPath);
    if (!filters) {
        warn(uiText(filters.error().message));
        return false;
    }
    FilterTable = lumetra::FilterTable(*filters);
    for (std::size_t entry = 0; entry < FilterTable.entryCount(); ++entry)
        filter->addItem(uiText(FilterTable.displayText(entry)));
    if (!selectFilterEntry(settings.filter))
        return false;

    LoadPlaylistMenus();
    openCommandLinePath();
    return true;
}

bool TForm1::selectFilterEntry(int index) {
    if (index < 0 || index >= filter->count()) {
        warn(QString("List index out of bounds (%1)").arg(index));
        return false;
    }
    filter->setCurrentIndex(index);
    filterSelect(index);
    return true;
}

void TForm1::openCommandLinePath() {
    if (m_arguments.size() < 2)
        return;
    // The arguments are joined back into one line, so a path with blanks needs no quotes.
    // The line starts with the program's bare name, so a folder named like the program
    // cannot be taken for it.
    const QString program = QFileInfo(m_arguments.first()).fileName();
    const QString line = program + ' ' + m_arguments.mid(1).join(' ');
    const std::string path = lumetra::pathFromCommandLine(pathBytes(line), pathBytes(program));
    if (path.empty())
        return;
    // The history and the caption name the file wherever the program was started from.
    OpenPath(fromLocalPath(lumetra::absoluteCommandLinePath(path, lumetra::workingFolder())));
    selectFilterEntry(0);
}

void TForm1::FormClose() {
    // After a start-up that stopped half-way the window state is not the user's: writing it
    // would replace the settings with defaults. The history is saved when it was read whole.
    if (RetainSettings && m_startUpComplete && m_configRead) {
        // Read again: the settings dialogs may have written keys since the start.
        if (auto ini = lumetra::IniFile::tryLoad(m_paths.ConfigPath)) {
            lumetra::RetainedState state;
            state.iniDir = pathBytes(tree->selectedPath());
            state.showGrid = list->gridLines();
            state.viewMode = CurrentViewMode - 1;
            state.layout = CurrentLayout - 1;
            state.filter = std::max(selectedFilterIndex(), 0);
            state.showFolders = !list->hideFolders();
            state.font = PanelRichedit->fontSettings();
            lumetra::writeRetainedSettings(ini.value(), state);
            // A failure here must not keep the program from closing.
            ini->save(m_paths.ConfigPath);
        }
    }
    if (KeepHistory && m_historyRead)
        lumetra::writeLineFile(m_paths.HistoryPath, HistoryList.entries());
}

int TForm1::selectedFilterIndex() const {
    // A typed mask that is no entry's text means no entry is selected.
    const int index = filter->currentIndex();
    return index >= 0 && filter->itemText(index) == filter->currentText() ? index : -1;
}
