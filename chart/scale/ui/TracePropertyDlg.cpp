/*
 * Connects the controls of a dialog to a palette editor that holds the edited entries. A handler
 * changes the editor first and then calls ShowEntry, which reads the state back, so a rule the
 * editor applies, such as the solid style for thick lines, shows in the controls at once. The
 * preview reads the same editor by reference and only needs a repaint. The edits stay in the
 * dialog's editor until the caller takes them.
 */
#include "chart/scale/ui/TracePropertyDlg.h"

#include "platform/ui/PenStyle.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
QColor ColourOf(std::int32_t ref) {
    return QColor(ColourRed(ref), ColourGreen(ref), ColourBlue(ref));
}

using velloran::ui::PenStyleOf;

// The sixteen entries in eight rows: 1-8 on the left, 9-16 mirrored on the right.
class PalettePreview : public QWidget {
public:
    PalettePreview(const scaleui::TracePaletteEditor& editor, QWidget* parent)
        : QWidget(parent), editor(editor) {
        setObjectName(QStringLiteral("static1172"));
        setMinimumSize(260, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const auto& entries = editor.Entries();
        const int w = width();
        const int half = w / 2;
        // Whole pixels only: up to seven left over stay blank at the bottom. At the minimum height
        // of 160 a row is 20 high and the first line lies at y = 10.
        const int rowHeight = height() / 8;
        for (int r = 0; r < 8; ++r) {
            const int y = r * rowHeight + rowHeight / 2;
            const CTraceAttribute& left = entries[static_cast<std::size_t>(r)];
            // Needs at least sixteen entries, which the editor's constructor ensures by filling up
            // a short table.
            const CTraceAttribute& right = entries[static_cast<std::size_t>(r + 8)];
            auto pen = [](const CTraceAttribute& a) {
                QPen pen(ColourOf(a.colour));
                // A stored width of 0 goes through unchanged: Qt draws such a pen one pixel wide.
                pen.setWidth(a.width);
                pen.setStyle(PenStyleOf(a.style));
                return pen;
            };
            const QRect leftRow(0, r * rowHeight, half, rowHeight);
            const QRect rightRow(half, r * rowHeight, w - half, rowHeight);
            p.setPen(ColourOf(left.colour));
            p.drawText(leftRow, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 ").arg(r + 1));
            p.setPen(pen(left));
            // The product comes before the division, since 95 / 100 alone would be 0 in integers.
            // At a width of 260 this line runs from 26 to 123 and its mirror image on the right
            // from 234 to 137.
            p.drawLine(w / 10, y, half * 95 / 100, y);
            p.setPen(ColourOf(right.colour));
            p.drawText(rightRow, Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral(" %1").arg(r + 9));
            p.setPen(pen(right));
            p.drawLine(w - w / 10, y, w - half * 95 / 100, y);
        }
    }

private:
    const scaleui::TracePaletteEditor& editor;
};
} // namespace

bool ChooseColour(std::int32_t& colour, QWidget* parent) {
    // A cancelled dialog returns an invalid colour; the caller's colour is then left untouched.
    const QColor chosen = QColorDialog::getColor(ColourOf(colour), parent);
    if (!chosen.isValid())
        return false;
    colour = MakeColour(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

// The preview takes a reference to editor, which must therefore stay declared ahead of preview in
// the class, as members are built in declaration order.
CTracePropertyDlg::CTracePropertyDlg(QWidget* parent)
    : QDialog(parent), chooseColour(ChooseColour), traces(new QComboBox(this)),
      swatch(new QLabel(this)), browse(new QPushButton(QStringLiteral("Browse..."), this)),
      styles(new QComboBox(this)), size(new QSlider(Qt::Horizontal, this)),
      sizeText(new QLabel(this)), preview(new PalettePreview(editor, this)) {
    setWindowTitle(QStringLiteral("Trace Settings"));
    setObjectName(QStringLiteral("dialog112"));
    traces->setObjectName(QStringLiteral("combo1169"));
    swatch->setObjectName(QStringLiteral("static1170"));
    browse->setObjectName(QStringLiteral("button1115"));
    styles->setObjectName(QStringLiteral("combo1171"));
    size->setObjectName(QStringLiteral("slider1175"));
    sizeText->setObjectName(QStringLiteral("static1174"));
    for (int k = 1; k <= kPaletteSize; ++k)
        traces->addItem(QStringLiteral("Trace%1").arg(k));
    // The order must match kSolid, kDash and kDot (0 to 2), because the list index goes to
    // SetStyle as it is and ShowEntry uses the entry's style as the index.
    styles->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot")});
    size->setRange(1, 10);
    size->setTracking(false); // the size is taken when the slider lets go
    swatch->setMinimumSize(40, 20);
    swatch->setAutoFillBackground(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("1. Select Trace"), this), 0, 0);
    grid->addWidget(traces, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("2. Select Color"), this), 1, 0);
    grid->addWidget(swatch, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("3. Select Vudo Style"), this), 2, 0);
    grid->addWidget(styles, 2, 1);
    grid->addWidget(size, 3, 0, 1, 2);
    grid->addWidget(sizeText, 3, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(preview);
    layout->addWidget(buttons);

    connect(traces, &QComboBox::currentIndexChanged, this, [this](int index) {
        editor.Select(index);
        ShowEntry();
    });
    // activated comes only from a choice by the user, so ShowEntry can set the list's index
    // without getting back here.
    connect(styles, &QComboBox::activated, this, [this](int index) {
        editor.SetStyle(index);
        ShowEntry();
    });
    connect(size, &QSlider::valueChanged, this, [this](int value) {
        editor.SetSize(value);
        ShowEntry();
    });
    connect(browse, &QPushButton::clicked, this, &CTracePropertyDlg::OnBrowse);
    // The first item added has already made index 0 current, so this call sends no signal, and the
    // controls are filled by the explicit ShowEntry.
    traces->setCurrentIndex(0);
    ShowEntry();
}

void CTracePropertyDlg::ShowEntry() {
    const CTraceAttribute& entry = editor.Entry();
    // Without the block, setValue would call the slider's handler and merely showing an entry
    // could change it: a width of 15 is shown as 10, and SetSize would then store 10.
    const QSignalBlocker blockSize(size);
    const QSignalBlocker blockStyle(styles);
    size->setValue(editor.ShownSize());
    sizeText->setText(QStringLiteral("%1 pixels").arg(editor.ShownSize()));
    styles->setCurrentIndex(entry.style);
    styles->setEnabled(!editor.StyleLocked());
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, ColourOf(entry.colour));
    swatch->setPalette(palette);
    update();
    preview->update();
}

void CTracePropertyDlg::OnBrowse() {
    std::int32_t colour = editor.Entry().colour;
    // The chooser works on a local copy, so a cancelled choice leaves the entry alone. An empty
    // function is allowed and makes the button do nothing.
    if (chooseColour && chooseColour(colour, this)) {
        editor.SetColour(colour);
        ShowEntry();
    }
}
