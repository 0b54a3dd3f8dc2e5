#include "viewers/exe/exereportpanel.h"

#include "core/exe/exereport.h"
#include "core/io/atomicfile.h"
#include "core/text/codepage.h"
#include "loaders/localpath.h"
#include "viewers/chunkedtextloader.h"
#include "viewers/paneltoolbar.h"
#include "viewers/viewerhost.h"
#include "widgets/userdialogs.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QVBoxLayout>
#include <QtConcurrent>

ExeReportPanel::ExeReportPanel(ViewerHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("PanelPe");
    RichEditPe = new QPlainTextEdit(this);
    RichEditPe->setObjectName("RichEditPe");
    RichEditPe->setReadOnly(true);
    RichEditPe->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEditPe->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_loader = new ChunkedTextLoader(RichEditPe);

    tbpe = new PanelToolBar(m_host, "tbpe", this);
    ToolButton59 = tbpe->addCommand("edit-copy", "Copy selected text");
    ToolButton58 = tbpe->addCommand("document-save-as", "Save the info to a text file...");
    ToolButton98 = tbpe->addCommand("document-print", "Print...");
    connect(ToolButton59, &QAction::triggered, this, &ExeReportPanel::ToolButton59Click);
    connect(ToolButton58, &QAction::triggered, this, &ExeReportPanel::ToolButton58Click);
    connect(ToolButton98, &QAction::triggered, this, &ExeReportPanel::ToolButton98Click);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbpe);
    layout->addWidget(RichEditPe);
}

// Runs on a worker thread: reads the file and makes the text, touching nothing of the panel.
ExeReportPanel::Report ExeReportPanel::buildReport(const QString& path) {
    Report report{path, {}, {}};
    lumetra::WriteExeReport(localPath(path), report.lines);
    // Names in the image are bytes in no stated encoding: shown as narrow text, saved as the
    // bytes they are.
    for (const std::string& line : report.lines) {
        if (!report.text.isEmpty())
            report.text += u'\n';
        report.text +=
            QString::fromStdString(lumetra::narrowToUtf8(line, lumetra::DefaultCodePage));
    }
    return report;
}

void ExeReportPanel::showReport(const QString& path) {
    m_loader->load(QString());
    m_lines.clear();
    if (m_job != nullptr) {
        // The worker runs on to its end; its report goes nowhere.
        m_job->disconnect(this);
        m_job->deleteLater();
    }
    m_job = new QFutureWatcher<Report>(this);
    connect(m_job, &QFutureWatcher<Report>::finished, this,
            [this, job = m_job] { reportReady(job); });
    setBusy(true);
    m_job->setFuture(QtConcurrent::run(&ExeReportPanel::buildReport, path));
}

void ExeReportPanel::reportReady(QFutureWatcher<Report>* job) {
    m_job = nullptr;
    job->deleteLater();
    setBusy(false);
    Report report = job->future().takeResult();
    // Another viewer has taken the file's place meanwhile.
    if (report.path != m_host->currentFile())
        return;
    m_lines = std::move(report.lines);
    m_loader->load(report.text);
    emit reportShown();
}

void ExeReportPanel::setBusy(bool busy) {
    RichEditPe->setPlaceholderText(busy ? BusyText : QString());
    // The I-beam is what a read-only text edit that selects shows.
    RichEditPe->viewport()->setCursor(busy ? Qt::BusyCursor : Qt::IBeamCursor);
    ToolButton58->setEnabled(!busy);
    ToolButton98->setEnabled(!busy);
}

QString ExeReportPanel::reportText() {
    m_loader->finish();
    return RichEditPe->toPlainText();
}

void ExeReportPanel::ToolButton59Click() {
    RichEditPe->copy();
}

void ExeReportPanel::ToolButton58Click() {
    const QString current = m_host->currentFile();
    UserDialogs::SaveRequest request;
    request.title = "Save as";
    request.folder = QFileInfo(current).absolutePath();
    request.fileName = current + ".txt";
    request.filter = "text file(*.txt) (*.txt)";
    const QString path = UserDialogs::saveFileName(m_host->dialogParent(), request);
    if (path.isEmpty())
        return;
    std::string bytes;
    for (const std::string& line : m_lines)
        bytes += line + "\r\n";
    if (const auto saved = lumetra::writeFileAtomically(localPath(path), bytes); !saved)
        UserDialogs::message(m_host->dialogParent(), QString::fromStdString(saved.error().message));
}

void ExeReportPanel::ToolButton98Click() {
    QPrinter printer;
    printer.setDocName(QFileInfo(m_host->currentFile()).fileName());
    if (!UserDialogs::choosePrinter(m_host->dialogParent(), printer))
        return;
    m_loader->finish();
    RichEditPe->print(&printer);
}
