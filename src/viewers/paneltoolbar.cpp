#include "viewers/paneltoolbar.h"

#include "viewers/viewerhost.h"

#include <QToolButton>

PanelToolBar::PanelToolBar(ViewerHost* host, const QString& objectName, QWidget* parent)
    : QToolBar(parent) {
    setObjectName(objectName);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonFollowStyle);
    host->addPanelToolBar(this);
}

QToolButton* PanelToolBar::addMenuButton(QMenu* menu) {
    auto* button = new QToolButton(this);
    button->setText("Menu");
    button->setToolTip("Menu");
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    addWidget(button);
    addSeparator();
    return button;
}

QAction* PanelToolBar::addCommand(const QString& themeIcon, const QString& hint) {
    QAction* action = addAction(QIcon::fromTheme(themeIcon), hint);
    action->setToolTip(hint);
    return action;
}
