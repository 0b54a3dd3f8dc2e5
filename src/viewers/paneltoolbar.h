#pragma once

#include <QToolBar>

class QMenu;
class QToolButton;
class ViewerHost;

// The toolbar above a content panel: a "Menu" button that drops the panel's menu down, then
// command buttons with the desktop theme's icons, or their names where the theme has none. The
// host shows and hides all panel toolbars together.
class PanelToolBar : public QToolBar {
    Q_OBJECT
public:
    PanelToolBar(ViewerHost* host, const QString& objectName, QWidget* parent);

    QToolButton* addMenuButton(QMenu* menu);
    QAction* addCommand(const QString& themeIcon, const QString& hint);
};
