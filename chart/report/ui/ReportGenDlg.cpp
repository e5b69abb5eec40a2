/*
 * Builds the options dialog and connects its widgets to ReportOptions, which decides what a choice
 * does; the handlers pass on the operator's action and show what comes back. Settings and records
 * are edited in place through references, so both must outlive the dialog. Column, organisation,
 * path and logo choices go to the rules as they are made, while the heading texts wait for
 * StoreInputs, which runs on Generate and on reject. The three comment boxes are shared by the
 * records, so their content is handed over before another record is shown.
 */
#include "chart/report/ui/ReportGenDlg.h"

#include "platform/operator/Operator.h"
#include "platform/ui/core/FileDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
namespace op = velloran::op;
using velloran::report::CommentBoxes;
using velloran::report::ReportMessage;
using velloran::report::ReportOptions;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Does nothing without a message, so callers can pass on the optional without looking into it.
void Show(const std::optional<ReportMessage>& message) {
    if (message) {
        op::Current().MessageBox(message->text, message->caption, op::kOk | op::kIconStop);
    }
}

// The lines a box shows: its text wrapped at the box's width, empty lines left out.
std::vector<std::string> ShownLines(const QPlainTextEdit* box) {
    // The wrapping is read from the layout of each paragraph, whose lines give a start and a
    // length within the paragraph's text. One paragraph shown on three rows gives three entries.
    std::vector<std::string> lines;
    const QTextDocument* doc = box->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        // A paragraph that has not been laid out has no rows to ask for, so its whole text goes in
        // as one entry instead of being lost.
        if (layout == nullptr || layout->lineCount() == 0) {
            if (!text.isEmpty()) {
                lines.push_back(text.toStdString());
            }
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Trimming removes the space left where a row was wrapped and reduces a row of blanks
            // to nothing, which the test below then skips.
            const QString piece = text.mid(line.textStart(), line.textLength()).trimmed();
            if (!piece.isEmpty()) {
                lines.push_back(piece.toStdString());
            }
        }
    }
    return lines;
}
} // namespace

// Both pointers are dereferenced at once and must not be null. The rules are made before the
// widgets because their constructor puts the title into the settings, from where the title field
// is filled below.
CReportGenDlg::CReportGenDlg(const std::string& title, CReportSettings* settings,
                             std::vector<CChannelReportData*>* records, QWidget* parent)
    : QDialog(parent), settings_(*settings), records_(*records),
      rules_(std::make_unique<ReportOptions>(*settings, *records, title)) {
    setWindowTitle(QStringLiteral("Measurement Report"));
    auto* top = new QVBoxLayout(this);

    auto* heading = new QFormLayout;
    title_ = new QLineEdit(Q(settings_.title));
    company_ = new QLineEdit(Q(settings_.company));
    user_ = new QLineEdit(Q(settings_.user));
    heading->addRow(QStringLiteral("Report Title"), title_);
    heading->addRow(QStringLiteral("Company Name"), company_);
    heading->addRow(QStringLiteral("User Name"), user_);
    const std::string* lines[3] = {&settings_.address1, &settings_.address2, &settings_.address3};
    for (int i = 0; i < 3; ++i) {
        address_[static_cast<std::size_t>(i)] = new QLineEdit(Q(*lines[i]));
        heading->addRow(i == 0 ? QStringLiteral("Address") : QString(),
                        address_[static_cast<std::size_t>(i)]);
    }
    phone_ = new QLineEdit(Q(settings_.phone));
    heading->addRow(QStringLiteral("Phone"), phone_);
    top->addLayout(heading);

    auto* organisation = new QHBoxLayout;
    // The two buttons need no group: radio buttons with the same parent exclude each other by
    // default.
    byChannel_ = new QRadioButton(QStringLiteral("Organize by Channel."));
    byPlot_ = new QRadioButton(QStringLiteral("Organize by Plot."));
    organisation->addWidget(byChannel_);
    organisation->addWidget(byPlot_);
    top->addLayout(organisation);
    auto* columns = new QHBoxLayout;
    columnsLabel_ = new QLabel(QStringLiteral("Columns: "));
    columns->addWidget(columnsLabel_);
    // The position in this list is the column number k that ClickColumn expects; names, flags and
    // boxes must stay in the same order.
    const char* names[4] = {"e'", "e''", "u'", "u''"};
    const int32_t flags[4] = {settings_.columnEpsReal, settings_.columnEpsImag,
                              settings_.columnMuReal, settings_.columnMuImag};
    for (int k = 0; k < 4; ++k) {
        auto* box = new QCheckBox(QString::fromLatin1(names[k]));
        box->setChecked(flags[k] != 0);
        columns_[static_cast<std::size_t>(k)] = box;
        columns->addWidget(box);
        // The clicked signal comes from the operator and not from setChecked, so correcting the
        // box does not call this again. Unchecking the last checked column passes false in and
        // gets true back with a message, and the box is checked again.
        connect(box, &QCheckBox::clicked, this, [this, k, box](bool checked) {
            std::optional<ReportMessage> message;
            const bool state = rules_->ClickColumn(k, checked, message);
            Show(message);
            box->setChecked(state);
        });
    }
    note_ = new QLabel(QStringLiteral("Note: all traces in a plot must belong to same channel."));
    columns->addWidget(note_);
    top->addLayout(columns);
    connect(byChannel_, &QRadioButton::clicked, this, [this] {
        rules_->SetOrganisation(0);
        ShowOrganisation();
    });
    connect(byPlot_, &QRadioButton::clicked, this, [this] {
        rules_->SetOrganisation(1);
        ShowOrganisation();
    });

    auto* comments = new QGridLayout;
    comments->addWidget(new QLabel(QStringLiteral("Edit Comments for")), 0, 0);
    commentList_ = new QListWidget;
    // Rows follow the record order, so a row number can be given to SelectRecord as the record
    // index.
    for (const std::string& entry : rules_->CommentListEntries()) {
        commentList_->addItem(Q(entry));
    }
    comments->addWidget(commentList_, 1, 0, 4, 1);
    common_ = new QCheckBox(QStringLiteral("Common Comments"));
    common_->setChecked(settings_.commonComments != 0);
    comments->addWidget(common_, 5, 0);
    const char* boxNames[3] = {"Equipment && Settings:", "Sample Description:", "Other Comments:"};
    for (int k = 0; k < 3; ++k) {
        auto* label = new QLabel(QString::fromLatin1(boxNames[k]).replace("&&", "&"));
        auto* box = new QPlainTextEdit;
        // Wrapping at the box's width matters beyond looks: ShownLines takes the rows as shown, so
        // a wider box gives longer comment lines in the records.
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        boxes_[static_cast<std::size_t>(k)] = box;
        // Label and box k take rows 2k and 2k + 1, so the sample box with k = 1 lies in row 3
        // under its label in row 2.
        comments->addWidget(label, 2 * k, 1);
        comments->addWidget(box, 2 * k + 1, 1);
    }
    top->addLayout(comments);
    connect(commentList_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The constructor's own selection must not get through: the boxes are still empty then,
        // and storing them would wipe the first record's comments. A row of -1 means that no entry
        // is current.
        if (filling_ || row < 0) {
            return;
        }
        // The boxes still hold the previous record's text here. Only after SelectRecord has stored
        // it may ShowComments overwrite them.
        rules_->SelectRecord(row, Boxes());
        ShowComments();
    });
    connect(common_, &QCheckBox::clicked, this,
            [this](bool checked) { rules_->SetCommonComments(checked, Boxes()); });

    auto* files = new QFormLayout;
    auto* pathRow = new QHBoxLayout;
    path_ = new QLineEdit;
    // Not editable by hand, so a path comes in only through Browse, where the rules see to its
    // extension.
    path_->setEnabled(false);
    browseReport_ = new QPushButton(QStringLiteral("Browse"));
    pathRow->addWidget(path_);
    pathRow->addWidget(browseReport_);
    files->addRow(QStringLiteral("Report Path"), pathRow);
    // Neither file type says how it is made; the word-processor one needs the office program.
    auto* typesHint = new QLabel(
        QStringLiteral("PDF: written directly. HTML (by channel): the word-processor report, "
                       "pages filled from the method's template and joined by LibreOffice."));
    typesHint->setWordWrap(true);
    files->addRow(QString(), typesHint);
    units_ = new QComboBox;
    // The index in this list goes to Generate as the unit, so the entries must keep the order of
    // kUnits.
    for (const char* unit : ReportOptions::kUnits) {
        units_->addItem(QString::fromLatin1(unit));
    }
    units_->setCurrentIndex(3); // "Hz"
    files->addRow(QStringLiteral("Frequency Unit"), units_);
    auto* logoRow = new QHBoxLayout;
    logo_ = new QLineEdit(Q(settings_.logo));
    logo_->setEnabled(false);
    browseLogo_ = new QPushButton(QStringLiteral("Browse"));
    logoRow->addWidget(logo_);
    logoRow->addWidget(browseLogo_);
    files->addRow(QStringLiteral("Custom Logo"), logoRow);
    top->addLayout(files);
    connect(browseReport_, &QPushButton::clicked, this, [this] {
        std::string filter;
        // Asked for at each click because the types depend on the organisation chosen. The pattern
        // is cut from between the brackets: "PDF (*.pdf)" has 11 characters with the bracket at 4,
        // so 5 characters from position 5 give "*.pdf". A type must therefore end with its closing
        // bracket.
        for (const std::string& type : rules_->ReportFileTypes()) {
            filter += type + "|" +
                      type.substr(type.find('(') + 1, type.size() - type.find('(') - 2) + "|";
        }
        velloran::ui::FileRequest request;
        request.open = false;
        request.title = "Save As";
        request.filter = filter + "|";
        // Handed to the rules as the file type, so the filters must stay in the order the rules
        // number them: 0 PDF, 1 HTML.
        int chosen = 0;
        request.chosenFilter = &chosen;
        const std::optional<std::string> file = velloran::ui::CurrentFileChooser().Choose(request);
        // Without a chosen file the path shown and the state of "Generate" stay as they were.
        if (file) {
            path_->setText(Q(rules_->ChooseReportPath(*file, chosen)));
            generate_->setEnabled(rules_->GenerateEnabled());
        }
    });
    connect(browseLogo_, &QPushButton::clicked, this, [this] {
        velloran::ui::FileRequest request;
        request.title = "Custom Logo";
        // The order BMP, JPEG, PNG matches the file types 0, 1 and 2 of ChooseLogo.
        request.filter = "BMP (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png||";
        int chosen = 0;
        request.chosenFilter = &chosen;
        const std::optional<std::string> file = velloran::ui::CurrentFileChooser().Choose(request);
        if (file) {
            logo_->setText(Q(rules_->ChooseLogo(*file, chosen)));
        }
    });

    auto* buttons = new QHBoxLayout;
    generate_ = new QPushButton(QStringLiteral("Generate"));
    generate_->setDefault(true);
    // A newly opened dialog has no report path, so the button waits for Browse to supply one.
    generate_->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(generate_);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(generate_, &QPushButton::clicked, this, [this] { OnGenerate(); });
    // Goes through reject, as Escape and closing the window do, so all three ways out store the
    // inputs.
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    (settings_.organisation == 0 ? byChannel_ : byPlot_)->setChecked(true);
    ShowOrganisation();
    // Selecting the row emits currentRowChanged at once, while the flag is still set. The handler
    // then does nothing, and ShowComments below fills the boxes instead.
    filling_ = true;
    if (commentList_->count() > 0) {
        commentList_->setCurrentRow(0);
    }
    filling_ = false;
    ShowComments();
}

CReportGenDlg::~CReportGenDlg() = default;

void CReportGenDlg::ShowOrganisation() {
    columnsLabel_->setVisible(rules_->ColumnsVisible());
    for (QCheckBox* box : columns_) {
        box->setVisible(rules_->ColumnsVisible());
    }
    note_->setVisible(rules_->NoteVisible());
}

void CReportGenDlg::ShowComments() {
    const CommentBoxes shown = rules_->ShownComments();
    boxes_[0]->setPlainText(Q(shown.equipment));
    boxes_[1]->setPlainText(Q(shown.sample));
    boxes_[2]->setPlainText(Q(shown.other));
}

// The texts keep the operator's blank lines and breaks for later editing, while the line lists
// depend on the present width of the boxes.
CommentBoxes CReportGenDlg::Boxes() const {
    CommentBoxes b;
    b.equipment = boxes_[0]->toPlainText().toStdString();
    b.sample = boxes_[1]->toPlainText().toStdString();
    b.other = boxes_[2]->toPlainText().toStdString();
    b.equipmentLines = ShownLines(boxes_[0]);
    b.sampleLines = ShownLines(boxes_[1]);
    b.otherLines = ShownLines(boxes_[2]);
    return b;
}

// Organisation, columns, logo and path are left out because the rules were told of them when they
// were chosen.
void CReportGenDlg::StoreInputs() {
    settings_.title = title_->text().toStdString();
    settings_.company = company_->text().toStdString();
    settings_.user = user_->text().toStdString();
    settings_.address1 = address_[0]->text().toStdString();
    settings_.address2 = address_[1]->text().toStdString();
    settings_.address3 = address_[2]->text().toStdString();
    settings_.phone = phone_->text().toStdString();
    rules_->StoreComments(Boxes());
}

// The inputs are stored before the rules decide, so a refused "Generate" has already updated
// settings and records. The dialog then stays open with the message.
void CReportGenDlg::OnGenerate() {
    StoreInputs();
    std::optional<ReportMessage> message;
    if (rules_->Generate(Boxes(), units_->currentIndex(), message)) {
        accept();
        return;
    }
    Show(message);
}

// Leaving this way undoes nothing; the caller can tell it from "Generate" by the dialog's result
// code. The base class call is what closes the dialog.
void CReportGenDlg::reject() {
    StoreInputs();
    QDialog::reject();
}
