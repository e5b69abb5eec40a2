/*
 * Shows the start screen on which the user picks a measurement method, and starts the one picked.
 * Run() first tries to start a method without asking; failing that it shows the splash where
 * wanted, then the dialog, and returns an exit code that tells the outcomes apart. The constructor
 * lays out the widgets and fills the list, and each change of row updates the description and the
 * Start button. What is installed, started or remembered is decided by the MethodChoice object,
 * which the dialog only refers to and which must outlive it.
 */
#include "programs/launcher/HubraneDlg.h"

#include "programs/launcher/Pictures.h"
#include "programs/launcher/SplashDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace hubrane {

namespace {
using velloran::launcher::MethodChoice;

// Dialog units of the layout to pixels (the dialog font's average character cell).
QRect Units(int x, int y, int width, int height) {
    // Fractions are cut off, not rounded: the dialog's 359 x 321 units give 538.5 x 521.6 and so
    // 538 x 521 pixels.
    constexpr double kX = 1.5;
    constexpr double kY = 1.625;
    return QRect(static_cast<int>(x * kX), static_cast<int>(y * kY), static_cast<int>(width * kX),
                 static_cast<int>(height * kY));
}

// The style hint picks another sans serif font where Arial is missing. The size is in pixels, like
// the fixed layout, so it does not grow with the screen's resolution.
QFont ListFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(15);
    font.setWeight(QFont::Black);
    return font;
}
} // namespace

CHubraneDlg::CHubraneDlg(MethodChoice& choice, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint),
      choice_(choice) {
    setWindowTitle(QStringLiteral("Corvane Velloran"));
    setWindowIcon(Icon());
    setFixedSize(Units(0, 0, 359, 321).size());

    banner = new QLabel(this);
    banner->setScaledContents(true);
    banner->setPixmap(Banner());
    banner->setGeometry(Units(0, 0, 400, 154));
    instruction = new QLabel(QStringLiteral("Select an option from the list to start with "
                                            "Velloran. To show this screen again, go to "
                                            "Preferences menu and select Measurement Methods."),
                             this);
    instruction->setWordWrap(true);
    instruction->setGeometry(Units(8, 165, 336, 20));
    showAtStartup = new QCheckBox(QStringLiteral("Always show this screen at startup."), this);
    showAtStartup->setGeometry(Units(8, 186, 211, 10));
    description = new QPlainTextEdit(this);
    description->setReadOnly(true);
    description->setGeometry(Units(240, 197, 110, 76));
    start = new QPushButton(QStringLiteral("Start"), this);
    start->setGeometry(Units(247, 300, 50, 14));
    start->setDefault(true);
    exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setGeometry(Units(302, 300, 50, 14));

    // The fonts must be set before the measuring below, since heightForWidth and sizeHint depend
    // on them.
    instruction->setFont(ListFont());
    showAtStartup->setFont(ListFont());
    // The bold texts take the lines they need; the check box follows the instruction.
    QRect text = instruction->geometry();
    // The instruction starts at y = 268. If its text needs 40 pixels, its bottom is 307 and the
    // check box moves from 302 down to 309; at 32 pixels or less the check box stays where it is.
    text.setHeight(instruction->heightForWidth(text.width()));
    instruction->setGeometry(text);
    QRect tick = showAtStartup->geometry();
    tick.moveTop(std::max(tick.top(), text.bottom() + 2));
    tick.setHeight(showAtStartup->sizeHint().height());
    showAtStartup->setGeometry(tick);

    // The list stands left of the description box. Its rectangle is the box's taken in
    // screen coordinates while the dialog stands at the origin (20 above its top, 15 left of
    // its left edge, level with its bottom) and used as a child's: the window frame's offset
    // moves it down by the caption and right by the border.
    constexpr int kBorder = 3;
    constexpr int kCaption = 26;
    const QRect box = description->geometry();
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("1000"));
    // The description box has its left edge at 360, its top at 320 and its bottom at 442. The list
    // thus runs from x = 10 to 348 and from y = 326 to 468, ending above the buttons at 487; a
    // check box pushed far enough down lowers the list's top further.
    const int top = std::max(box.top() - 20 + kCaption, tick.bottom() + 4);
    list->setGeometry(
        QRect(QPoint(10, top), QPoint(box.left() - 15 + kBorder, box.bottom() + kCaption)));
    list->setWordWrap(true);
    list->setFont(ListFont());
    list->setStyleSheet(QStringLiteral("QListWidget::item:selected { background: #3399FF; }"));

    FillOptionList();
    list->setCurrentRow(0);
    // Called by hand because the signals are connected only below; this way filling the list does
    // not run the handler on a half-built dialog.
    OnSelectionChanged();
    showAtStartup->setChecked(choice_.IsShowAtStartup());

    connect(list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    connect(start, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(exit, &QPushButton::clicked, this, [this] { done(velloran::launcher::kExitClosed); });
    // Uses clicked, which Qt emits for the user's action but not for setChecked, so only a real
    // click is stored.
    connect(showAtStartup, &QCheckBox::clicked, this,
            [this](bool ticked) { choice_.SetShowAtStartup(ticked); });
}

bool CHubraneDlg::TryAutoStart() {
    return choice_.AutoStart();
}

int CHubraneDlg::Run() {
    if (TryAutoStart()) {
        return velloran::launcher::kExitAutoStarted;
    }
    // Reached only if nothing was started automatically. The splash runs to its end before the
    // dialog opens.
    if (!choice_.IsIgnoreDefault()) {
        SplashDlg splash;
        splash.exec();
    }
    const int result = exec();
    // Escape and the close box reject: the same as Exit.
    return result == velloran::launcher::kExitStarted ? result : velloran::launcher::kExitClosed;
}

void CHubraneDlg::FillOptionList() {
    // Kept across the refill because clear() drops the current row. On the constructor's call the
    // list is still empty and this is -1, so the constructor selects row 0 itself.
    const int selected = list->currentRow();
    list->clear();
    colours_.clear();
    for (const velloran::launcher::ListEntry& entry : choice_.ListEntries()) {
        // Passing the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(QString::fromStdString(entry.text), list);
        // Methods that are not installed are greyed but can still be selected, so their
        // description can be read.
        const QColor colour = entry.installed
                                  ? palette().color(QPalette::Active, QPalette::WindowText)
                                  : palette().color(QPalette::Disabled, QPalette::WindowText);
        item->setForeground(colour);
        colours_[list->row(item)] = colour;
    }
    list->setCurrentRow(selected);
}

void CHubraneDlg::OnSelectionChanged() {
    QListWidgetItem* item = list->currentItem();
    const std::string name =
        MethodChoice::GetOptionFromText(item ? item->text().toStdString() : std::string());
    description->setPlainText(QString::fromStdString(MethodChoice::GetDescription(name)));
    // An option without a path cannot be started, so Start is disabled for it.
    start->setEnabled(!choice_.GetOptionPath(MethodChoice::GetOptionIndex(name)).empty());
}

void CHubraneDlg::OnStart() {
    QListWidgetItem* item = list->currentItem();
    const std::string name =
        MethodChoice::GetOptionFromText(item ? item->text().toStdString() : std::string());
    // Override cursors stack in Qt, so this call needs the matching restore once StartOption
    // returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    choice_.StartOption(name);
    QApplication::restoreOverrideCursor();
    choice_.SetDefaultOption(name);
    // Ends the exec() in Run(), which passes this code on to its caller.
    done(velloran::launcher::kExitStarted);
}

// Replaces the size the constructor gave the banner. Qt delivers the first resize event just
// before the dialog is shown, when the banner exists; a width of 538 gives a height of 249.
void CHubraneDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The banner spans the window's width at the picture's own proportions.
    const int width = event->size().width();
    banner->setGeometry(0, 0, width, static_cast<int>(static_cast<double>(width) / 540.0 * 250.0));
}

} // namespace hubrane
