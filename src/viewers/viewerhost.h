#pragma once

#include "core/config/programpaths.h"
#include "core/dispatch/viewerkind.h"

#include <QString>

class QToolBar;
class QWidget;

// What a content panel needs of the main window, so that viewers never include it.
class ViewerHost {
public:
    virtual ~ViewerHost() = default;

    // The file being shown; a "Save as" makes the new path current.
    virtual QString currentFile() const = 0;
    virtual void setCurrentFile(const QString& path) = 0;

    // Status panel 0 the path, 1 the size, 2 the time; panels 3-5 cleared; the caption.
    virtual void ShowFileInfo(const QString& path) = 0;
    virtual void SetStatusPanel(int index, const QString& text) = 0;
    // Writes a status panel without changing its width.
    virtual void SetStatusText(int index, const QString& text) = 0;
    // The "ErrorCode=" message of a failing viewer on the blank panel.
    virtual void ReportViewerError(int code) = 0;
    // A notice on the blank panel in place of a view, with the file's details in the status bar.
    virtual void ShowBlankNotice(const QString& text) = 0;
    // Brings a content panel to the front and records what kind of view it shows.
    virtual void bringToFront(QWidget* panel) = 0;
    virtual void setShownKind(lumetra::ViewerKind kind) = 0;
    // Shows the current file again, e.g. after an option changed how it looks.
    virtual void PreviewCurrentFile() = 0;
    // The viewer entries, for a panel that shows its file again in its own view.
    virtual void ShowText() = 0;
    virtual void ShowHex() = 0;
    virtual void ShowRichText() = 0;
    // Every panel's toolbar is shown and hidden together by the window's View menu.
    virtual void addPanelToolBar(QToolBar*) {}
    // Owner of the viewers' dialogs and message boxes.
    virtual QWidget* dialogParent() = 0;
    // Where the program keeps its files.
    virtual const lumetra::ProgramPaths& programPaths() const = 0;
};
