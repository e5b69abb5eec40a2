/*
 * Asks the user for data file choices in modal Qt dialogs and carries the answers back into the
 * caller's structs. Each dialog lives on the stack for one call: it is filled from the struct, run
 * with exec(), and read before it is destroyed. The four questions return true for OK and false
 * for Cancel. Which choices are allowed is decided by the option structs, and the widgets follow
 * them. The CSV options are edited in a copy, the S-parameter options directly in the caller's
 * object.
 */
#include "app/datafiles/ui/QtDataFileDialogs.h"

#include "platform/ui/core/FileDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace datafiles {
namespace {

// Takes the bytes as UTF-8, so captions, comments and paths with non-ASCII characters must arrive
// in that encoding.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The box is created without a parent; the caller must add it to the dialog's layout, which makes
// the dialog its owner. The two connections are what ends exec() with Accepted or Rejected.
QDialogButtonBox* OkCancel(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

// The two check boxes of the PRN title choice, in a group.
struct TitleBoxes {
    // Both pointers belong to the group box and so to the dialog; they are valid only as long as
    // the dialog exists.
    QCheckBox* title;
    QCheckBox* subtitle;
};

TitleBoxes TitleGroup(QDialog& dialog, const char* group, QVBoxLayout* layout) {
    auto* box = new QGroupBox(QString::fromLatin1(group), &dialog);
    auto* inner = new QVBoxLayout(box);
    TitleBoxes boxes{new QCheckBox(QStringLiteral("Title"), box),
                     new QCheckBox(QStringLiteral("Sub Title"), box)};
    // Object names are the keys findChild() looks widgets up by, so renaming one breaks such
    // lookups.
    boxes.title->setObjectName(QStringLiteral("title"));
    boxes.subtitle->setObjectName(QStringLiteral("subtitle"));
    inner->addWidget(boxes.title);
    inner->addWidget(boxes.subtitle);
    layout->addWidget(box);
    return boxes;
}

QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::string>& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const std::string& item : items)
        combo->addItem(Q(item));
    return combo;
}

} // namespace

bool QtDataFileDialogs::AskPrnInclude(PrnIncludeChoice& choice) {
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Save Data File"));
    auto* layout = new QVBoxLayout(&dialog);
    const TitleBoxes boxes = TitleGroup(dialog, "Include the following", layout);
    boxes.title->setChecked(choice.title);
    boxes.subtitle->setChecked(choice.subtitle);
    layout->addWidget(OkCancel(dialog));
    // Cancel leaves before anything is copied, so the caller's choice stays unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.title = boxes.title->isChecked();
    choice.subtitle = boxes.subtitle->isChecked();
    return true;
}

bool QtDataFileDialogs::AskPrnOverwrite(PrnOverwriteChoice& choice) {
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Open Data File"));
    auto* layout = new QVBoxLayout(&dialog);
    const TitleBoxes boxes = TitleGroup(dialog, "Overwrite the following", layout);
    // Only the enabled state is taken from the choice; the boxes start unchecked whatever title
    // and subtitle held. A disabled box cannot be ticked and therefore comes back as false after
    // OK.
    boxes.title->setEnabled(choice.titleEnabled);
    boxes.subtitle->setEnabled(choice.subtitleEnabled);
    layout->addWidget(OkCancel(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.title = boxes.title->isChecked();
    choice.subtitle = boxes.subtitle->isChecked();
    return true;
}

bool QtDataFileDialogs::AskSaveDataOptions(SaveDataOptions& options) {
    // Clicks change this copy, and it replaces the caller's options only after OK. Open() then
    // applies the scope rule, so the dialog cannot start with "Displayed format" chosen for scope
    // 0.
    SaveDataOptions state = options;
    state.Open();
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("Save Data File"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* scopeBox = new QGroupBox(QStringLiteral("Data &Scope"), &dialog);
    auto* scopeLayout = new QVBoxLayout(scopeBox);
    auto* scopes = new QButtonGroup(&dialog);
    const std::string scopeTexts[] = {state.resultsScopeText, "Selected &Single Trace",
                                      "&All Displayed Traces"};
    // The loop index becomes the button id and is stored as the scope, so the order of the texts
    // must match the constants: id 1 is kScopeActiveTrace. The format loop below relies on the
    // same match.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromStdString(scopeTexts[i]), scopeBox);
        radio->setObjectName(QStringLiteral("scope%1").arg(i));
        scopes->addButton(radio, i);
        scopeLayout->addWidget(radio);
    }
    auto* formatBox = new QGroupBox(QStringLiteral("Data &Format"), &dialog);
    auto* formatLayout = new QVBoxLayout(formatBox);
    auto* formats = new QButtonGroup(&dialog);
    const char* formatTexts[] = {"Real and imaginary", "Real and tan d", "Displayed format"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(formatTexts[i]), formatBox);
        radio->setObjectName(QStringLiteral("format%1").arg(i));
        formats->addButton(radio, i);
        formatLayout->addWidget(radio);
    }
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(QStringLiteral("Frequency Unit"), &dialog));
    QComboBox* unit = Combo(&dialog, "unit", SaveDataOptions::Units());
    // Index 3 is "Hz" in the unit list, the unit Open() has just set; a reordered list would need
    // another index.
    unit->setCurrentIndex(3);
    unitRow->addWidget(unit);
    layout->addWidget(scopeBox);
    layout->addWidget(formatBox);
    layout->addLayout(unitRow);
    layout->addWidget(OkCancel(dialog));

    // Copies the state into the widgets, never the other way. setChecked() does not emit
    // idClicked, so calling this from a click handler does not start another one. The lambdas here
    // capture locals by reference, which holds because exec() returns before those locals go away.
    const auto show = [&] {
        scopes->button(state.scope)->setChecked(true);
        formats->button(state.format)->setChecked(true);
        formats->button(SaveDataOptions::kDisplayed)->setEnabled(state.displayedEnabled);
    };
    show();
    QObject::connect(formats, &QButtonGroup::idClicked, &dialog,
                     [&](int id) { state.format = id; });
    QObject::connect(scopes, &QButtonGroup::idClicked, &dialog, [&](int id) {
        // A new scope can also change the format and whether "Displayed format" is available, so
        // the widgets are brought up to date right after it.
        state.ClickScope(id);
        show();
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Scope and format follow each click, but no signal tracks the unit, so it is read once here
    // before the copy goes back.
    state.unit = unit->currentText().toStdString();
    options = state;
    return true;
}

bool QtDataFileDialogs::AskSnPOptions(SaveSnPOptions& options) {
    options.Open();
    QDialog dialog(parent_);
    dialog.setWindowTitle(Q(options.caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(QStringLiteral("1. Select Data Format:  "), &dialog));
    QComboBox* format = Combo(&dialog, "format", SaveSnPOptions::Formats());
    // A format outside 0 to 2 falls back to the first entry: 5 selects index 0.
    format->setCurrentIndex(options.format >= 0 && options.format < 3 ? options.format : 0);
    formatRow->addWidget(format);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(QStringLiteral("2. Select Frequency Unit:"), &dialog));
    QComboBox* unit = Combo(&dialog, "unit", SaveSnPOptions::Units());
    unit->setCurrentIndex(3);
    unitRow->addWidget(unit);
    auto* commentBox = new QGroupBox(QStringLiteral(" 3. Enter Your Comments "), &dialog);
    auto* commentLayout = new QVBoxLayout(commentBox);
    auto* comment = new QPlainTextEdit(Q(options.comment), commentBox);
    comment->setObjectName(QStringLiteral("comment"));
    commentLayout->addWidget(comment);
    auto* pathBox = new QGroupBox(QStringLiteral(" 4. Enter SNP File Path "), &dialog);
    auto* pathLayout = new QHBoxLayout(pathBox);
    auto* path = new QLineEdit(Q(options.path), pathBox);
    path->setObjectName(QStringLiteral("path"));
    // Typing is blocked so that a path comes in only through Browse and ChoosePath(), which sees
    // to the extension. The field and options.path therefore stay the same.
    path->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("Browse"), pathBox);
    browse->setObjectName(QStringLiteral("browse"));
    pathLayout->addWidget(path);
    pathLayout->addWidget(browse);
    QDialogButtonBox* buttons = OkCancel(dialog);
    layout->addLayout(formatRow);
    layout->addLayout(unitRow);
    layout->addWidget(commentBox);
    layout->addWidget(pathBox);
    layout->addWidget(buttons);
    // OK depends on a path being set. It is disabled on a first use without one and enabled at
    // once when a path from an earlier use is still in the options.
    const auto enableOk = [&] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(options.CanAccept());
    };
    enableOk();
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        // These writes go to the caller's object, so comment and format as they stood at the last
        // Browse remain even if the dialog is cancelled afterwards.
        options.comment = comment->toPlainText().toStdString();
        options.format = format->currentIndex();
        velloran::ui::FileRequest request;
        request.open = false;
        request.title = "Save As";
        request.filter = "s2p (*.s2p)|*.s2p||";
        request.fileName = options.path;
        // A cancelled file chooser keeps the path already set.
        if (const auto chosen = velloran::ui::CurrentFileChooser().Choose(request)) {
            options.ChoosePath(*chosen);
            path->setText(Q(options.path));
        }
        enableOk();
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The comment has to be stored before Accept(), which takes the comment lines from it: "a", an
    // empty line and "b" give the two lines "a" and "b".
    options.comment = comment->toPlainText().toStdString();
    options.Accept(format->currentText().toStdString(), unit->currentText().toStdString());
    return true;
}

bool QtDataFileDialogs::ShowSuppressible(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Information, Q(caption), Q(text), QMessageBox::Ok, parent_);
    auto* dontShow = new QCheckBox(QStringLiteral("Don't show this message again"), &box);
    dontShow->setObjectName(QStringLiteral("dontShow"));
    box.setCheckBox(dontShow);
    // The result of exec() is not used: however the box is closed, the answer is the state of the
    // check box, read while the box still owns it.
    box.exec();
    return dontShow->isChecked();
}

} // namespace datafiles
