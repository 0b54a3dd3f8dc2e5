#pragma once

#include <QToolBar>

class QMenu;
class QToolButton;

// The toolbar above a content panel: a "Menu" button that drops the panel's menu down, then
// command buttons with the desktop theme's icons, or their names where the theme has none.
class PanelToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit PanelToolBar(const QString& objectName, QWidget* parent);

    QToolButton* addMenuButton(QMenu* menu);
    QAction* addCommand(const QString& themeIcon, const QString& hint);
};
