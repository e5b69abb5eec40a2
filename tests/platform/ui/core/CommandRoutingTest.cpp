#include "platform/ui/core/CommandRouter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using velloran::ui::CommandId;
using velloran::ui::CommandMap;
using velloran::ui::CommandRouter;
using velloran::ui::CommandTarget;
using velloran::ui::CommandUi;
using velloran::ui::UpdateResult;

// A target with a small map: a plain command, a command with an update rule that depends on a
// flag, an update rule that leaves the item alone, and a range.
class Target : public CommandTarget {
public:
    explicit Target(std::string name) : name(std::move(name)) {}

    std::string name;
    std::vector<std::string> log;
    bool locked = false;
    bool checked = false;

    void OnPlain() { log.push_back(name + ":plain"); }
    void OnLocked() { log.push_back(name + ":locked"); }
    void UpdateLocked(CommandUi& ui) {
        ui.Enable(!locked);
        ui.SetCheck(checked);
    }
    void OnSilent() { log.push_back(name + ":silent"); }
    void UpdateSilent(CommandUi&) {} // leaves the item as it is
    void OnRange(CommandId id) { log.push_back(name + ":range" + std::to_string(id)); }

    static const CommandMap<Target>& Map() {
        static const CommandMap<Target> map{
            velloran::ui::OnCommand(100, &Target::OnPlain),
            velloran::ui::OnCommand(101, &Target::OnLocked, &Target::UpdateLocked),
            velloran::ui::OnCommand(102, &Target::OnSilent, &Target::UpdateSilent),
            velloran::ui::OnCommandRange(200, 209, &Target::OnRange),
        };
        return map;
    }
    bool ExecuteCommand(CommandId id) override { return Map().Execute(*this, id); }
    UpdateResult UpdateCommand(CommandUi& ui) override { return Map().Update(*this, ui); }
};

// A second target that only updates a command another target handles.
class UpdateOnly : public CommandTarget {
public:
    void UpdatePlain(CommandUi& ui) { ui.Enable(false); }
    static const CommandMap<UpdateOnly>& Map() {
        static const CommandMap<UpdateOnly> map{
            velloran::ui::OnUpdate(100, &UpdateOnly::UpdatePlain)};
        return map;
    }
    bool ExecuteCommand(CommandId id) override { return Map().Execute(*this, id); }
    UpdateResult UpdateCommand(CommandUi& ui) override { return Map().Update(*this, ui); }
};

TEST(CommandRouting, FirstTargetWithAHandlerRunsIt) {
    Target view("view"), doc("doc");
    CommandRouter router;
    router.AddTarget(&view);
    router.AddTarget(&doc);
    router.AddTarget(&view); // added once only

    EXPECT_TRUE(router.Execute(100));
    EXPECT_TRUE(router.Execute(205));
    EXPECT_FALSE(router.Execute(210));
    EXPECT_EQ(view.log, (std::vector<std::string>{"view:plain", "view:range205"}));
    EXPECT_TRUE(doc.log.empty());

    router.RemoveTarget(&view);
    EXPECT_TRUE(router.Execute(100));
    EXPECT_EQ(doc.log, (std::vector<std::string>{"doc:plain"}));
}

struct UpdateCase {
    const char* what;
    CommandId id;
    bool locked;
    bool checked;
    bool enableSet;
    bool enabled;
    bool checkSet;
    bool isChecked;
};

class UpdateRules : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateRules, GiveTheItemItsState) {
    const UpdateCase& c = GetParam();
    Target doc("doc");
    doc.locked = c.locked;
    doc.checked = c.checked;
    CommandRouter router;
    router.AddTarget(&doc);
    const CommandUi ui = router.Query(c.id);
    EXPECT_EQ(ui.EnableSet(), c.enableSet) << c.what;
    EXPECT_EQ(ui.CheckSet(), c.checkSet) << c.what;
    if (c.enableSet) {
        EXPECT_EQ(ui.IsEnabled(), c.enabled) << c.what;
    }
    if (c.checkSet) {
        EXPECT_EQ(ui.IsChecked(), c.isChecked) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateRules,
    ::testing::Values(
        UpdateCase{"handler without update rule is enabled", 100, false, false, true, true, false,
                   false},
        UpdateCase{"range handler is enabled", 203, false, false, true, true, false, false},
        UpdateCase{"no handler anywhere is disabled", 300, false, false, true, false, false, false},
        UpdateCase{"rule enables and unchecks", 101, false, false, true, true, true, false},
        UpdateCase{"rule disables and checks", 101, true, true, true, false, true, true},
        UpdateCase{"rule that sets nothing leaves the item", 102, false, false, false, false, false,
                   false}));

TEST(CommandRouting, AnUpdateRuleEarlierInTheChainWinsOverAHandlerLater) {
    UpdateOnly frameRule;
    Target doc("doc");
    CommandRouter router;
    router.AddTarget(&frameRule);
    router.AddTarget(&doc);
    const CommandUi ui = router.Query(100);
    EXPECT_TRUE(ui.EnableSet());
    EXPECT_FALSE(ui.IsEnabled());
    // Executing still finds the document's handler.
    EXPECT_TRUE(router.Execute(100));
    EXPECT_EQ(doc.log.size(), 1u);
}

TEST(CommandRouting, AHandlerMayChangeTheChainWhileItRuns) {
    struct Closer : CommandTarget {
        CommandRouter* router = nullptr;
        bool ExecuteCommand(CommandId) override {
            router->RemoveTarget(this);
            return true;
        }
        UpdateResult UpdateCommand(CommandUi&) override { return UpdateResult::NoHandler; }
    } closer;
    CommandRouter router;
    closer.router = &router;
    router.AddTarget(&closer);
    EXPECT_TRUE(router.Execute(1));
    EXPECT_FALSE(router.Execute(1));
}

} // namespace
