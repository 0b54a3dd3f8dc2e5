#pragma once

#include <QStatusBar>
#include <array>

class QLabel;

// The main window's status bar: eight panels, each 50 pixels wide until first set, then as
// wide as its text plus 20 pixels.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int PanelCount = 8;

    explicit StatusPanels(QWidget* parent = nullptr);

    void setPanel(int index, const QString& text);
    // Sets or empties a panel's text and leaves its width as it is.
    void setPanelText(int index, const QString& text);
    void clearPanel(int index) { setPanelText(index, {}); }
    QString panelText(int index) const;
    int panelWidth(int index) const;

private:
    std::array<QLabel*, PanelCount> m_panels{};
};
