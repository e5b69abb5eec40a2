/*
 * Lets the user pick a target, a face and a size, and writes each choice straight into the font
 * record that the target's name maps to. Target() resolves the selected row to its record, and the
 * click handlers, the preview and ShowTarget all go through it. ShowTarget works the other way,
 * moving the face and size selections to match the record.
 */
#include "chart/viewmenu/SetFontDlg.h"

#include "chart/view/ChartFonts.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace chartmenu;

namespace {
// Draws a sample text in the current target's font. It asks the callback for the record on each
// paint and stores none, so an update() is enough after a change of target, face or size; a null
// record leaves the area blank.
class FontPreview : public QWidget {
public:
    FontPreview(std::function<ChartFontRecord*()> target, QWidget* parent)
        : QWidget(parent), target(std::move(target)) {
        setObjectName(QStringLiteral("static1289"));
        setMinimumSize(260, 90);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ChartFontRecord* record = target();
        if (record == nullptr)
            return;
        QPainter p(this);
        p.save();
        p.setFont(MakeChartFont(*record));
        p.drawText(rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextSingleLine,
                   QStringLiteral("AaBbCcXxYyZz"));
        p.restore();
    }

private:
    std::function<ChartFontRecord*()> target;
};

std::vector<std::string> InstalledFaces() {
    // QFontDatabase needs a running QGuiApplication, so the dialog cannot be built before one
    // exists.
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(family.toStdString());
    return names;
}
} // namespace

CSetFontDlg::CSetFontDlg(const FontTable& current, const FontTable& defaults, QWidget* parent)
    : QDialog(parent), current(current), defaults(defaults), faceNames(FaceList(InstalledFaces())),
      targets(new QListWidget(this)), faces(new QListWidget(this)), sizes(new QListWidget(this)),
      defaultButton(new QPushButton(QStringLiteral("Default"), this)),
      preview(new FontPreview([this] { return Target(); }, this)) {
    setWindowTitle(QStringLiteral("Font"));
    setObjectName(QStringLiteral("dialog125"));
    targets->setObjectName(QStringLiteral("list1288"));
    faces->setObjectName(QStringLiteral("list1287"));
    sizes->setObjectName(QStringLiteral("list1286"));
    // Filled in the order of faceNames and left unsorted by the widget, because ShowTarget uses an
    // index into faceNames as the row number. The sizes below depend on SizeEntries in the same
    // way.
    for (const std::string& face : faceNames)
        faces->addItem(QString::fromStdString(face));
    for (const std::string& size : SizeEntries())
        sizes->addItem(QString::fromStdString(size));
    // The map keeps the names sorted, as the sorted list box does.
    for (const auto& entry : this->current)
        targets->addItem(QString::fromStdString(entry.first));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Target:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Font: "), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Size: "), this), 0, 2);
    grid->addWidget(targets, 1, 0);
    grid->addWidget(faces, 1, 1);
    grid->addWidget(sizes, 1, 2);
    auto* previewGroup = new QGroupBox(QStringLiteral("Preview"), this);
    auto* previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(preview);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(defaultButton, QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(previewGroup);
    layout->addWidget(buttons);

    connect(targets, &QListWidget::currentRowChanged, this, [this](int) { ShowTarget(); });
    // Reacts to itemClicked, not to a change of row: ShowTarget moves the rows itself, and that
    // must not write to the record. A height of 95 is shown as "9" and stays 95 until a size is
    // clicked.
    connect(faces, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (ChartFontRecord* record = Target()) {
            record->faceName = item->text().toStdString();
            preview->update();
        }
    });
    connect(sizes, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (ChartFontRecord* record = Target()) {
            SetSizeFromText(*record, item->text().toStdString());
            preview->update();
        }
    });
    connect(defaultButton, &QPushButton::clicked, this, [this] {
        // Resets the records of all targets, not just the selected one; ShowTarget then brings the
        // lists and preview into line. The this-> picks the members, whose names the constructor's
        // parameters share.
        RestoreDefaults(this->current, this->defaults);
        ShowTarget();
    });
    // Comes after the connections, since selecting the first row is what triggers the first
    // ShowTarget. With no targets nothing is selected and Target() stays null.
    if (targets->count() > 0)
        targets->setCurrentRow(0);
}

ChartFontRecord* CSetFontDlg::Target() const {
    const QListWidgetItem* item = targets->currentItem();
    if (item == nullptr)
        return nullptr;
    // The item's text is the map key, so the target entries must show the names unaltered.
    const auto it = current.find(item->text().toStdString());
    return it != current.end() ? it->second : nullptr;
}

void CSetFontDlg::ShowTarget() {
    const ChartFontRecord* record = Target();
    if (record == nullptr)
        return;
    // A face that is not installed keeps the list's previous selection.
    const int face = FindEntryBeginning(faceNames, record->faceName);
    if (face >= 0)
        faces->setCurrentRow(face);
    // A height of 120 becomes "12" and selects row 4. A size without a matching entry, such as 13,
    // leaves the earlier selection in place.
    const int size = FindEntryBeginning(SizeEntries(), SizeTextOf(*record));
    if (size >= 0)
        sizes->setCurrentRow(size);
    preview->update();
}
