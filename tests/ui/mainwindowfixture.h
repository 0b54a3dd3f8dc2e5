#pragma once

#include "app/form1.h"
#include "core/config/linefile.h"
#include "core/io/atomicfile.h"
#include "temporaryfolder.h"
#include "widgets/shelllist.h"
#include "widgets/userdialogs.h"

#include <QFile>
#include <QPrinter>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

// Lets the event loop run until the condition holds; the shell list fills in the background.
inline bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 10000);
}

inline std::string readBytes(const fs::path& path) {
    auto bytes = lumetra::readWholeFile(path);
    return bytes ? *bytes : std::string("<missing>");
}

// A program directory with the shipped data files, a folder of files to browse, and the
// main window over them. Message boxes are recorded instead of shown; save dialogs answer
// with the paths queued in m_savePaths, folder dialogs with m_chosenFolders (cancel when none is
// left), questions with m_answerYes; printing goes to a PDF.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_files.isValid());
        for (const char* folder : {"ini", "mlist", "ffolders"})
            fs::copy(fs::path(LUMETRA_DATA_DIR) / folder, home() / folder,
                     fs::copy_options::recursive);
        UserDialogs::Handlers dialogs;
        dialogs.message = [this](const QString& text, const QString&) { m_messages << text; };
        dialogs.saveFileName = [this](const UserDialogs::SaveRequest& request) {
            m_saveRequests << request;
            return m_savePaths.isEmpty() ? QString() : m_savePaths.takeFirst();
        };
        dialogs.printer = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_files.filePath("printed.pdf"));
            return true;
        };
        dialogs.font = [this](const QFont&) { return m_chosenFont; };
        dialogs.question = [this](const QString& text) {
            m_questions << text;
            return m_answerYes;
        };
        dialogs.folder = [this](const QString& caption) {
            m_folderCaptions << caption;
            return m_chosenFolders.isEmpty() ? QString() : m_chosenFolders.takeFirst();
        };
        UserDialogs::setHandlers(dialogs);
    }
    void TearDown() override {
        m_form.reset();
        UserDialogs::setHandlers({});
    }

    fs::path home() const { return m_home.path().toStdString(); }
    QString files() const { return m_files.path(); }
    QString makeFile(const QString& name, qint64 size = 3) {
        QFile file(files() + '/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(size);
        return file.fileName();
    }
    QString makeFile(const QString& name, const QByteArray& bytes) {
        QFile file(files() + '/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    void writeConfig(const std::string& text) {
        ASSERT_TRUE(lumetra::writeFileAtomically(home() / "ini/config.ini", text).ok());
    }
    void writeLines(const char* relative, std::vector<std::string> lines) {
        ASSERT_TRUE(lumetra::writeLineFile(home() / relative, lines).ok());
    }

    // Shows the window, which runs the start-up sequence, and waits for the file list.
    TForm1& start(QStringList arguments = {"/opt/lumetra/lumetra"}) {
        m_form = std::make_unique<TForm1>(lumetra::ProgramPaths::under(home()), arguments);
        m_form->show();
        return *m_form;
    }
    TForm1& startIn(const QString& folder) {
        writeConfig("[IniParas]\r\nIniDir=" + folder.toStdString() + "\r\n");
        TForm1& form = start();
        EXPECT_TRUE(waitFor([&] { return form.list->folder() == folder; }));
        EXPECT_TRUE(waitFor([&] { return form.list->itemCount() > 0; }));
        return form;
    }
    void close() { m_form->close(); }

    TemporaryFolder m_home;
    TemporaryFolder m_files;
    QStringList m_messages;
    QStringList m_savePaths;
    QList<UserDialogs::SaveRequest> m_saveRequests;
    QStringList m_chosenFolders;
    QStringList m_questions;
    bool m_answerYes = false;
    QStringList m_folderCaptions;
    std::optional<QFont> m_chosenFont;
    std::unique_ptr<TForm1> m_form;
};
