#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

// Asks whether an extracted file may replace the file of the same name on disk. There is no
// Cancel button: closing the window cancels the whole extraction. Control and handler names
// are the ones the rest of the program uses.
class TfrmOverwrite : public QDialog {
    Q_OBJECT
public:
    // The dialog's result (exec() / done()). Cancel equals QDialog::Rejected, so closing the
    // window or pressing Escape gives it.
    enum Result { Cancel = QDialog::Rejected, Yes = 1, No = 2 };

    explicit TfrmOverwrite(QWidget* parent = nullptr);

    // Shows the dialog for `fileName`; `dontAskAgain` receives the check box, whatever the
    // answer.
    static Result ask(QWidget* parent, const QString& fileName, bool& dontAskAgain);

    void FormActivate();

    QLabel* Label1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;
    QCheckBox* CheckBox1;

protected:
    void showEvent(QShowEvent* event) override;
};
