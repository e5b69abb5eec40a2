/*
 * Ties controls to data fields: each factory method creates a control, appends a pair of load and
 * store functions to bindings_, and connects the operator's changes to Modified. Load and Store
 * then walk that list in the order of creation. The functions keep references to the fields, so a
 * bound field must outlive the widget. Edits stay in the controls until Store, except a radio
 * click without a callback, which writes its field at once.
 */
#include "setup/line/sheet/ui/PageWidget.h"

#include "platform/operator/Operator.h"
#include "platform/ui/QtOperator.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <cmath>
#include <limits>

QString Qs(const std::string& text) {
    return QString::fromStdString(text);
}

namespace {
// The result is false in every case, so a store function can return this call directly. Focus and
// selection are set after the message box, leaving the refused text ready to be overtyped.
bool RefuseNumber(QLineEdit* edit, const char* text) {
    velloran::op::Current().MessageBox(text, "",
                                       velloran::op::kOk | velloran::op::kIconExclamation);
    edit->setFocus();
    edit->selectAll();
    return false;
}
} // namespace

PageWidget::PageWidget(CLineSetup& sheet, SheetPage page, QWidget* parent)
    : QWidget(parent), sheet_(sheet), page_(page) {}

// Combo boxes signal changes made from code as well as by the operator. The loading_ flag makes
// Modified ignore those signals, or merely showing a page would mark it modified.
void PageWidget::Load() {
    loading_ = true;
    for (auto& b : bindings_) {
        b.load();
    }
    loading_ = false;
}

// Stops at the first refusal without undoing anything: if the third of five controls is refused,
// the first two fields are already written and the last two keep their old values.
bool PageWidget::Store() {
    for (auto& b : bindings_) {
        if (!b.store()) {
            return false;
        }
    }
    return true;
}

void PageWidget::Modified() {
    if (loading_) {
        return;
    }
    // The sheet is marked before the callback runs, so a listener that asks the sheet sees the new
    // state.
    sheet_.SetModified(page_);
    if (onModified) {
        onModified();
    }
}

QLineEdit* PageWidget::Number(double& field) {
    auto* edit = new QLineEdit(this);
    bindings_.push_back({[edit, &field] { edit->setText(velloran::ui::FormatNumber(field)); },
                         [edit, &field] {
                             double value = 0.0;
                             if (!velloran::ui::ParseNumber(edit->text(), value)) {
                                 return RefuseNumber(edit, "Please enter a number.");
                             }
                             // Reached only after a successful parse, so refused text leaves the
                             // field as it was.
                             field = value;
                             return true;
                         }});
    connect(edit, &QLineEdit::textEdited, this, [this] { Modified(); });
    return edit;
}

QLineEdit* PageWidget::Integer(int& field) {
    auto* edit = new QLineEdit(this);
    bindings_.push_back({[edit, &field] { edit->setText(QString::number(field)); },
                         [edit, &field] {
                             bool ok = false;
                             // Accepts " 12 " as 12, but refuses empty text, "1.5" and numbers
                             // outside the range of int.
                             const int value = edit->text().trimmed().toInt(&ok);
                             if (!ok) {
                                 return RefuseNumber(edit, "Please enter an integer.");
                             }
                             field = value;
                             return true;
                         }});
    connect(edit, &QLineEdit::textEdited, this, [this] { Modified(); });
    return edit;
}

QComboBox* PageWidget::Texts(std::string& field, const std::vector<std::string>& items,
                             bool editable) {
    auto* combo = new QComboBox(this);
    combo->setEditable(editable);
    for (const auto& item : items) {
        combo->addItem(Qs(item));
    }
    bindings_.push_back({[combo, &field] {
                             // A text missing from the list is still shown by an editable box. A
                             // fixed list keeps its current entry instead.
                             const int at = combo->findText(Qs(field));
                             if (at >= 0) {
                                 combo->setCurrentIndex(at);
                             } else if (combo->isEditable()) {
                                 combo->setEditText(Qs(field));
                             }
                         },
                         [combo, &field] {
                             field = combo->currentText().toStdString();
                             return true;
                         }});
    connect(combo, &QComboBox::currentTextChanged, this, [this] { Modified(); });
    return combo;
}

QComboBox* PageWidget::Index(int& field, const std::vector<std::string>& items) {
    auto* combo = new QComboBox(this);
    for (const auto& item : items) {
        combo->addItem(Qs(item));
    }
    bindings_.push_back({[combo, &field] { combo->setCurrentIndex(field); },
                         [combo, &field] {
                             field = combo->currentIndex();
                             return true;
                         }});
    // Connected after the entries are added, because the first addItem makes entry 0 current and
    // would already count as a change.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { Modified(); });
    return combo;
}

// With marksModified false the box is still loaded and stored, but a click on it does not mark the
// page.
QCheckBox* PageWidget::Check(const QString& text, bool& field, bool marksModified) {
    auto* box = new QCheckBox(text, this);
    bindings_.push_back({[box, &field] { box->setChecked(field); },
                         [box, &field] {
                             field = box->isChecked();
                             return true;
                         }});
    if (marksModified) {
        connect(box, &QCheckBox::clicked, this, [this] { Modified(); });
    }
    return box;
}

// For flags kept as int: any nonzero value shows as checked and is stored as 1, so a 2 comes back
// as 1.
QCheckBox* PageWidget::CheckInt(const QString& text, int& field) {
    auto* box = new QCheckBox(text, this);
    bindings_.push_back({[box, &field] { box->setChecked(field != 0); },
                         [box, &field] {
                             field = box->isChecked() ? 1 : 0;
                             return true;
                         }});
    connect(box, &QCheckBox::clicked, this, [this] { Modified(); });
    return box;
}

// A button's position in the vector is its id and the value stored. The widgets must really be
// QAbstractButton objects, since the cast is not checked at run time.
QButtonGroup* PageWidget::Radios(int& field, const std::vector<QWidget*>& buttons,
                                 std::function<void(int)> clicked) {
    auto* group = new QButtonGroup(this);
    for (size_t i = 0; i < buttons.size(); ++i) {
        group->addButton(static_cast<QAbstractButton*>(buttons[i]), static_cast<int>(i));
    }
    bindings_.push_back({[group, &field] {
                             // A value without a button shows none selected.
                             group->setExclusive(false);
                             // An exclusive group does not let its checked button be unchecked, so
                             // exclusivity is off during this loop.
                             for (QAbstractButton* b : group->buttons()) {
                                 b->setChecked(group->id(b) == field);
                             }
                             group->setExclusive(true);
                         },
                         [group, &field] {
                             // checkedId is -1 when nothing is selected. The field then keeps its
                             // value: a 7 with only three buttons survives Load and Store.
                             if (group->checkedId() >= 0) {
                                 field = group->checkedId();
                             }
                             return true;
                         }});
    connect(group, &QButtonGroup::idClicked, this, [this, &field, clicked](int id) {
        if (clicked) {
            clicked(id);
        } else {
            field = id;
            Modified();
        }
    });
    return group;
}
