/*
 * Builds the modal About dialog: the program icon, the product caption in bold underlined type,
 * and two link labels that hand the home page and a mailto link to the desktop's default handler.
 * Everything sits in a fixed-size grid with an OK button that accepts the dialog.
 */
#include "app/aboutbox.h"

#include "app/form1.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

// A green, underlined label with a hand cursor that runs `onClick`.
QLabel* linkLabel(const QString& text, const QString& hint, QWidget* parent,
                  std::function<void()> onClick) {
    // The text is HTML-escaped so that an address holding < or & shows as written instead of being
    // read as markup. The "#" target is never followed: linkActivated passes it along, and the
    // lambda ignores it.
    auto* label = new QLabel(
        QString("<a href=\"#\" style=\"color:green\">%1</a>").arg(text.toHtmlEscaped()), parent);
    label->setToolTip(hint);
    label->setCursor(Qt::PointingHandCursor);
    // Without these flags a rich-text label emits no linkActivated. The keyboard flag also lets
    // Tab reach the link and Enter fire it.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With `parent` as the context object, the connection ends when the dialog is destroyed, so a
    // callback that captures the dialog cannot run after it is gone.
    QObject::connect(label, &QLabel::linkActivated, parent,
                     [onClick = std::move(onClick)] { onClick(); });
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About");
    setModal(true);

    auto* image = new QLabel(this);
    image->setPixmap(QIcon(":/lumetra/lumetra.png").pixmap(32, 32));

    Label3 = new QLabel(TForm1::ProductCaption, this);
    QFont captionFont = Label3->font();
    captionFont.setUnderline(true);
    captionFont.setBold(true);
    Label3->setFont(captionFont);

    Label4 =
        linkLabel(TForm1::HomePageAddress, "Go to my homepage!", this, [this] { Label4Click(); });
    Label7 = linkLabel(TForm1::SupportMailAddress, "Email to me!", this, [this] { Label7Click(); });

    bLater = new QPushButton("OK", this);
    bLater->setDefault(true);
    connect(bLater, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The icon spans rows 0 to 2 of column 0, and the OK button fills row 3 across all three
    // columns.
    grid->addWidget(image, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(Label3, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Homepage:", this), 1, 1);
    grid->addWidget(Label4, 1, 2);
    grid->addWidget(new QLabel("Email:", this), 2, 1);
    grid->addWidget(Label7, 2, 2);
    grid->addWidget(bLater, 3, 0, 1, 3, Qt::AlignCenter);
    // The dialog takes the layout's size hint and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmAbout::Label4Click() {
    QDesktopServices::openUrl(QUrl(TForm1::HomePageAddress));
}

void TfrmAbout::Label7Click() {
    // The mailto link is opened instead of the bare address shown in the label, so the desktop
    // starts a mail program.
    QDesktopServices::openUrl(QUrl(TForm1::SupportMailLink));
}
