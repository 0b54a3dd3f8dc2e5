#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: product caption, home page and support address, the program icon.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* Label3 = nullptr; // product caption
    QLabel* Label4 = nullptr; // home page
    QLabel* Label7 = nullptr; // mail address
    QPushButton* bLater = nullptr;

private:
    void Label4Click();
    void Label7Click();
};
