#include "widgets/userdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

UserDialogs::Handlers& handlers() {
    static UserDialogs::Handlers instance;
    return instance;
}

} // namespace

void UserDialogs::message(QWidget* parent, const QString& text, const QString& title) {
    if (handlers().message) {
        handlers().message(text, title);
        return;
    }
    QMessageBox::information(parent, title.isEmpty() ? QApplication::applicationName() : title,
                             text);
}

QString UserDialogs::saveFileName(QWidget* parent, const SaveRequest& request) {
    if (handlers().saveFileName)
        return handlers().saveFileName(request);
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (request.chosenFilter != nullptr)
        *request.chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

bool UserDialogs::choosePrinter(QWidget* parent, QPrinter& printer) {
    if (handlers().printer)
        return handlers().printer(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QFont> UserDialogs::chooseFont(QWidget* parent, const QFont& initial) {
    if (handlers().font)
        return handlers().font(initial);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
    return ok ? std::optional<QFont>(chosen) : std::nullopt;
}

void UserDialogs::setHandlers(Handlers newHandlers) {
    handlers() = std::move(newHandlers);
}

QString UserDialogs::chooseFolder(QWidget* parent, const QString& caption) {
    if (handlers().folder)
        return handlers().folder(caption);
    return QFileDialog::getExistingDirectory(parent, caption);
}

QString UserDialogs::askText(QWidget* parent, const QString& caption, const QString& prompt,
                             const QString& proposal) {
    if (handlers().text)
        return handlers().text(caption, prompt, proposal);
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, proposal, &ok);
    return ok ? text : QString();
}

QStringList UserDialogs::openFileNames(QWidget* parent, const OpenRequest& request) {
    if (handlers().openFileNames)
        return handlers().openFileNames(request);
    if (request.several)
        return QFileDialog::getOpenFileNames(parent, request.title, QString(), request.filter);
    const QString file =
        QFileDialog::getOpenFileName(parent, request.title, QString(), request.filter);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

bool UserDialogs::askYesNo(QWidget* parent, const QString& text, bool warning) {
    if (handlers().question)
        return handlers().question(text);
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question,
                    QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> UserDialogs::askPassword(QWidget* parent, const QString& caption,
                                                const QString& prompt) {
    if (handlers().password)
        return handlers().password(caption, prompt);
    bool ok = false;
    const QString password =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Password, {}, &ok);
    return ok ? std::optional<QString>(password) : std::nullopt;
}
