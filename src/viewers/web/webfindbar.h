#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The find bar under a web page: the text, next and previous, match case, and the number of
// matches. Typing searches as the text changes; Enter finds the next match, Shift+Enter the
// previous one, Escape closes the bar. The owner does the searching.
class WebFindBar : public QWidget {
    Q_OBJECT
public:
    explicit WebFindBar(QWidget* parent = nullptr);

    // Shows the bar with its text selected, ready to type over.
    void open();
    void setMatchCount(int matches);

    QLineEdit* findEdit = nullptr;
    QToolButton* nextButton = nullptr;
    QToolButton* previousButton = nullptr;
    QCheckBox* matchCaseBox = nullptr;
    QLabel* matchesLabel = nullptr;

signals:
    // An empty text: the search ends and its marks go.
    void findRequested(const QString& text, bool backward, bool matchCase);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void find(bool backward);
    void close();
};
