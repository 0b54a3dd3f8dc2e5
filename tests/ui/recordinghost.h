#pragma once

#include "viewers/viewerhost.h"

#include <QMap>
#include <QString>

// A main window stand-in for testing one content panel: it records what the panel reports.
class RecordingHost : public ViewerHost {
public:
    QString currentFile() const override { return m_file; }
    void setCurrentFile(const QString& path) override { m_file = path; }
    void ShowFileInfo(const QString& path) override {
        m_infoPath = path;
        for (int panel = 3; panel <= 5; ++panel)
            m_panels.remove(panel);
    }
    void SetStatusPanel(int index, const QString& text) override { m_panels[index] = text; }
    void SetStatusText(int index, const QString& text) override { m_panels[index] = text; }
    void ReportViewerError(int code) override { m_notice = QString("ErrorCode=%1").arg(code); }
    void ShowBlankNotice(const QString& text) override { m_notice = text; }
    void bringToFront(QWidget* panel) override { m_front = panel; }
    void setShownKind(lumetra::ViewerKind kind) override { m_kind = kind; }
    void PreviewCurrentFile() override { ++m_previews; }
    void ShowText() override {}
    void ShowHex() override {}
    void ShowRichText() override {}
    QWidget* dialogParent() override { return nullptr; }
    const lumetra::ProgramPaths& programPaths() const override { return m_paths; }

    QString m_file;
    lumetra::ProgramPaths m_paths = lumetra::ProgramPaths::under("/nonexistent");
    QString m_infoPath;
    QMap<int, QString> m_panels;
    QString m_notice;
    QWidget* m_front = nullptr;
    lumetra::ViewerKind m_kind = lumetra::ViewerKind::None;
    int m_previews = 0;
};
