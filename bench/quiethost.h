#pragma once

#include "viewers/viewerhost.h"

// A main window stand-in for benchmarks of a single content panel: it answers what the panel
// asks and ignores the rest.
class QuietHost : public ViewerHost {
public:
    QString currentFile() const override { return m_file; }
    void setCurrentFile(const QString& path) override { m_file = path; }
    void ShowFileInfo(const QString&) override {}
    void SetStatusPanel(int, const QString&) override {}
    void SetStatusText(int, const QString&) override {}
    void ReportViewerError(int) override {}
    void ShowBlankNotice(const QString&) override {}
    void bringToFront(QWidget*) override {}
    void setShownKind(lumetra::ViewerKind) override {}
    void PreviewCurrentFile() override {}
    void ShowText() override {}
    void ShowHex() override {}
    void ShowRichText() override {}
    QWidget* dialogParent() override { return nullptr; }
    const lumetra::ProgramPaths& programPaths() const override { return m_paths; }

    QString m_file;
    lumetra::ProgramPaths m_paths = lumetra::ProgramPaths::under("/nonexistent");
};
