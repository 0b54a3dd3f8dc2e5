#include "viewers/archive/overwritedialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmOverwrite::TfrmOverwrite(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Confirm file overwrite...");

    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    // A file name is never markup.
    Label1->setTextFormat(Qt::PlainText);
    BitBtn2 = new QPushButton("&No", this);
    BitBtn1 = new QPushButton("&Yes", this);
    BitBtn1->setDefault(true);
    CheckBox1 = new QCheckBox("Don't ask again", this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 1);
    layout->addLayout(buttons);
    // Wide enough that a long path wraps into a few lines rather than many.
    setMinimumWidth(420);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(No); });
}

TfrmOverwrite::Result TfrmOverwrite::ask(QWidget* parent, const QString& fileName,
                                         bool& dontAskAgain) {
    TfrmOverwrite dialog(parent);
    dialog.Label1->setText(fileName);
    const int result = dialog.exec();
    dontAskAgain = dialog.CheckBox1->isChecked();
    return result == Yes || result == No ? static_cast<Result>(result) : Cancel;
}

void TfrmOverwrite::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormActivate();
}

void TfrmOverwrite::FormActivate() {
    CheckBox1->setChecked(false);
}
