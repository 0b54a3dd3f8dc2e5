#include "viewers/web/webfindbar.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

WebFindBar::WebFindBar(QWidget* parent) : QWidget(parent) {
    setObjectName("WebFindBar");
    findEdit = new QLineEdit(this);
    findEdit->setObjectName("findEdit");
    findEdit->setPlaceholderText("Find");
    findEdit->setClearButtonEnabled(true);
    previousButton = new QToolButton(this);
    previousButton->setIcon(QIcon::fromTheme("go-up"));
    previousButton->setText("Previous");
    previousButton->setToolTip("Find previous");
    nextButton = new QToolButton(this);
    nextButton->setIcon(QIcon::fromTheme("go-down"));
    nextButton->setText("Next");
    nextButton->setToolTip("Find next");
    matchCaseBox = new QCheckBox("Match case", this);
    matchesLabel = new QLabel(this);
    auto* closeButton = new QToolButton(this);
    closeButton->setIcon(QIcon::fromTheme("window-close"));
    closeButton->setText("Close");
    closeButton->setToolTip("Close the find bar");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(findEdit, 1);
    layout->addWidget(previousButton);
    layout->addWidget(nextButton);
    layout->addWidget(matchCaseBox);
    layout->addWidget(matchesLabel);
    layout->addWidget(closeButton);

    connect(findEdit, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(findEdit, &QLineEdit::returnPressed, this,
            [this] { find(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });
    connect(nextButton, &QToolButton::clicked, this, [this] { find(false); });
    connect(previousButton, &QToolButton::clicked, this, [this] { find(true); });
    connect(matchCaseBox, &QCheckBox::toggled, this, [this] { find(false); });
    connect(closeButton, &QToolButton::clicked, this, &WebFindBar::close);
    hide();
}

void WebFindBar::open() {
    show();
    findEdit->setFocus();
    findEdit->selectAll();
}

void WebFindBar::setMatchCount(int matches) {
    matchesLabel->setText(findEdit->text().isEmpty() ? QString()
                          : matches == 0             ? QString("No matches")
                          : matches == 1             ? QString("1 match")
                                                     : QString("%1 matches").arg(matches));
}

void WebFindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WebFindBar::find(bool backward) {
    emit findRequested(findEdit->text(), backward, matchCaseBox->isChecked());
}

void WebFindBar::close() {
    hide();
    matchesLabel->clear();
    emit findRequested(QString(), false, false);
}
