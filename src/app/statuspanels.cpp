#include "app/statuspanels.h"

#include <QLabel>

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    for (auto& panel : m_panels) {
        panel = new QLabel(this);
        panel->setFixedWidth(50);
        panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        addWidget(panel);
    }
}

void StatusPanels::setPanel(int index, const QString& text) {
    if (index < 0 || index >= PanelCount)
        return;
    QLabel* panel = m_panels[index];
    panel->setText(text);
    panel->setFixedWidth(panel->fontMetrics().horizontalAdvance(text) + 20);
}

void StatusPanels::setPanelText(int index, const QString& text) {
    if (index >= 0 && index < PanelCount)
        m_panels[index]->setText(text);
}

QString StatusPanels::panelText(int index) const {
    return m_panels.at(index)->text();
}

int StatusPanels::panelWidth(int index) const {
    return m_panels.at(index)->maximumWidth();
}
