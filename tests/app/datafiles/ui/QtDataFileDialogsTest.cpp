/*
 * Drives the Qt data-file dialogs with scripted input instead of an operator. The dialog call
 * returns only once its window closes, so each test first hands WhenModal a script and then asks
 * the question. The script finds widgets by object name, works them and closes the window itself.
 * The checks after the call read what came back through the options struct or the return value.
 * File browsing is answered by the fixture's scripted chooser.
 */
#include "app/datafiles/ui/QtDataFileDialogs.h"

#include "platform/ui/core/FileDialog.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using namespace datafiles;
using velloran::ui::test::QtApp;
using velloran::ui::test::WhenModal;

// Both the object name and the widget class must match, so a renamed widget or one changed to
// another class fails here with its name in the message.
template <class T> T* Child(QWidget* w, const char* name) {
    T* child = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QPushButton* Ok(QWidget* w) {
    return w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

class QtDataFileDialogsTest : public ::testing::Test {
protected:
    QtDataFileDialogsTest() : useFiles(files) { QtApp(); }
    // Must stay declared above useFiles, which is built from it: members are constructed in
    // declaration order and destroyed in reverse.
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles;
    QtDataFileDialogs dialogs;
};

TEST_F(QtDataFileDialogsTest, SnPDialogOffersTheLastUseAndNeedsAPath) {
    SaveSnPOptions options;
    options.caption = "Save S-Parameters - Channel 2";
    // Deliberately differs from what the dialog shows: it opens at Hz whatever unit is passed in,
    // and OK writes Hz back.
    options.unit = "GHz";
    files.Answer("/tmp/data.txt");
    bool okAtFirst = true;
    WhenModal([&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Save S-Parameters - Channel 2");
        EXPECT_EQ(Child<QComboBox>(modal, "format")->currentText(), "Magnitude (MA)");
        EXPECT_EQ(Child<QComboBox>(modal, "unit")->currentText(), "Hz");
        okAtFirst = Ok(modal)->isEnabled();
        Child<QPushButton>(modal, "browse")->click();
        // The suffix is appended, not swapped for the one typed: /tmp/data.txt becomes
        // /tmp/data.txt.s2p.
        EXPECT_EQ(Child<QLineEdit>(modal, "path")->text(), "/tmp/data.txt.s2p");
        Child<QComboBox>(modal, "format")->setCurrentIndex(1);
        // The blank middle line is dropped from commentLines, while the text itself comes back
        // whole at the next opening.
        Child<QPlainTextEdit>(modal, "comment")->setPlainText("first\n\nthird");
        Ok(modal)->click();
    });
    ASSERT_TRUE(dialogs.AskSnPOptions(options));
    EXPECT_FALSE(okAtFirst);
    EXPECT_EQ(options.path, "/tmp/data.txt.s2p");
    EXPECT_EQ(options.format, 1);
    EXPECT_EQ(options.unit, "Hz");
    EXPECT_EQ(options.commentLines, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(files.Requests().at(0).title, "Save As");

    // The same struct is passed again, so the path from the first round enables OK immediately.
    bool okAtOnce = false;
    WhenModal([&](QWidget* modal) {
        okAtOnce = Ok(modal)->isEnabled();
        EXPECT_EQ(Child<QComboBox>(modal, "format")->currentText(), "Log Mag (DB)");
        EXPECT_EQ(Child<QPlainTextEdit>(modal, "comment")->toPlainText(), "first\n\nthird");
        qobject_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(dialogs.AskSnPOptions(options));
    EXPECT_TRUE(okAtOnce);
}

TEST_F(QtDataFileDialogsTest, SaveDataOptionsFollowTheScope) {
    SaveDataOptions options;
    options.scope = 0;
    // Displayed format does not go with scope 0, so the dialog falls back to format0 until scope 2
    // is picked.
    options.format = SaveDataOptions::kDisplayed;
    WhenModal([&](QWidget* modal) {
        EXPECT_TRUE(Child<QRadioButton>(modal, "format0")->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(modal, "format2")->isEnabled());
        Child<QRadioButton>(modal, "scope2")->click();
        EXPECT_TRUE(Child<QRadioButton>(modal, "format2")->isEnabled());
        Child<QRadioButton>(modal, "format2")->click();
        Child<QComboBox>(modal, "unit")->setCurrentIndex(0);
        Ok(modal)->click();
    });
    ASSERT_TRUE(dialogs.AskSaveDataOptions(options));
    EXPECT_EQ(options.scope, 2);
    EXPECT_EQ(options.format, SaveDataOptions::kDisplayed);
    EXPECT_EQ(options.unit, "GHz");
}

TEST_F(QtDataFileDialogsTest, OverwriteOffersOnlyTheLinesPresent) {
    PrnOverwriteChoice choice;
    // Only the subtitle is marked present, so the title box must stay disabled and its choice
    // false.
    choice.subtitleEnabled = true;
    WhenModal([&](QWidget* modal) {
        EXPECT_FALSE(Child<QCheckBox>(modal, "title")->isEnabled());
        Child<QCheckBox>(modal, "subtitle")->setChecked(true);
        Ok(modal)->click();
    });
    ASSERT_TRUE(dialogs.AskPrnOverwrite(choice));
    EXPECT_TRUE(choice.subtitle);
    EXPECT_FALSE(choice.title);
}

TEST_F(QtDataFileDialogsTest, InformationBoxReportsItsTick) {
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "The data trace will be created in a new channel.");
        // The tick is what makes ShowSuppressible return true.
        box->checkBox()->setChecked(true);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(
        dialogs.ShowSuppressible("The data trace will be created in a new channel.", "Import"));
}

} // namespace
