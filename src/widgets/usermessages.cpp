#include "widgets/usermessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

UserMessages::Sink& sink() {
    static UserMessages::Sink instance;
    return instance;
}

} // namespace

void UserMessages::show(QWidget* parent, const QString& text) {
    if (sink()) {
        sink()(parent, text);
        return;
    }
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

void UserMessages::setSink(Sink newSink) {
    sink() = std::move(newSink);
}
