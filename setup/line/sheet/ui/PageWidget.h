#pragma once
// The base of the sheet's page widgets: each control is bound to a field of its page, so that
// Load shows the fields, Store takes the controls back (refusing text that is not a number,
// as the dialogs' data exchange does), and a change by the operator marks the page modified.

#include "setup/line/sheet/LineSetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class PageWidget : public QWidget {
public:
    PageWidget(CLineSetup& sheet, SheetPage page, QWidget* parent = nullptr);

    SheetPage Page() const { return page_; }
    // The fields into the controls; no control marks the page modified meanwhile.
    void Load();
    // The controls into the fields; false (with the field focused) at a number it refuses.
    bool Store();
    // The page comes to the front: its own rules, then the fields shown.
    virtual void Activate() { Load(); }
    // Called after the page marked itself modified (the sheet's Apply follows it).
    std::function<void()> onModified;

protected:
    QLineEdit* Number(double& field);
    QLineEdit* Integer(int& field);
    // A combo box of texts; editable ones store what is typed, others the chosen entry.
    QComboBox* Texts(std::string& field, const std::vector<std::string>& items, bool editable);
    // A combo box of list indices.
    QComboBox* Index(int& field, const std::vector<std::string>& items);
    QCheckBox* Check(const QString& text, bool& field, bool marksModified = true);
    QCheckBox* CheckInt(const QString& text, int& field);
    // Radio buttons for the values 0, 1, ...; clicked runs instead of storing the value.
    QButtonGroup* Radios(int& field, const std::vector<QWidget*>& buttons,
                         std::function<void(int)> clicked = {});
    void Modified();
    bool Loading() const { return loading_; }

    CLineSetup& sheet_;

private:
    struct Binding {
        std::function<void()> load;
        std::function<bool()> store;
    };
    SheetPage page_;
    std::vector<Binding> bindings_;
    bool loading_ = false;
};

QString Qs(const std::string& text);
