#pragma once
// The frame's interface over an application's tables given as values: what a method
// application hands the frame when its tables need no more than to be returned.

#include "app/frame/FrameResources.h"

#include <utility>

namespace frame {

struct ResourceTables {
    const FrameIdentity* identity = nullptr; // lives as long as the process
    FrameCommandIds commands;
    velloran::ui::MenuTable (*mainMenu)() = nullptr;
    velloran::ui::ToolBarTable mainToolBar;
    velloran::ui::AcceleratorTable mainAccelerators;
    velloran::ui::StringTable strings;
    std::vector<StatusPaneRow> statusPanes;
};

class TableResources : public FrameResources {
public:
    explicit TableResources(ResourceTables tables) : tables_(std::move(tables)) {}
    const FrameIdentity& Identity() const override { return *tables_.identity; }
    const FrameCommandIds& Commands() const override { return tables_.commands; }
    velloran::ui::MenuTable MainMenu() const override { return tables_.mainMenu(); }
    velloran::ui::ToolBarTable MainToolBar() const override { return tables_.mainToolBar; }
    velloran::ui::AcceleratorTable MainAccelerators() const override {
        return tables_.mainAccelerators;
    }
    velloran::ui::StringTable Strings() const override { return tables_.strings; }
    std::vector<StatusPaneRow> StatusPanes() const override { return tables_.statusPanes; }

private:
    ResourceTables tables_;
};

} // namespace frame
