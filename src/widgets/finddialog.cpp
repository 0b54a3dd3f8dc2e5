#include "widgets/finddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Find");
    m_text = new QLineEdit(this);
    m_wholeWord = new QCheckBox("Match &whole word only", this);
    m_matchCase = new QCheckBox("Match &case", this);
    auto* direction = new QGroupBox("Direction", this);
    auto* up = new QRadioButton("&Up", direction);
    auto* down = new QRadioButton("&Down", direction);
    down->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up);
    directionLayout->addWidget(down);

    m_findNext = new QPushButton("&Find Next", this);
    m_findNext->setDefault(true);
    m_findNext->setEnabled(false);
    auto* cancel = new QPushButton("Cancel", this);

    auto* layout = new QGridLayout(this);
    auto* label = new QLabel("Fi&nd what:", this);
    label->setBuddy(m_text);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_text, 0, 1, 1, 2);
    layout->addWidget(m_findNext, 0, 3);
    layout->addWidget(m_wholeWord, 1, 0, 1, 2);
    layout->addWidget(direction, 1, 2, 2, 1);
    layout->addWidget(cancel, 1, 3);
    layout->addWidget(m_matchCase, 2, 0, 1, 2);

    connect(m_text, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_findNext->setEnabled(!text.isEmpty()); });
    connect(m_findNext, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString FindDialog::findText() const {
    return m_text->text();
}

void FindDialog::setFindText(const QString& text) {
    m_text->setText(text);
}

bool FindDialog::matchCase() const {
    return m_matchCase->isChecked();
}

bool FindDialog::wholeWord() const {
    return m_wholeWord->isChecked();
}
