#include "platform/automation/core/Dispatch.h"

#include <gtest/gtest.h>

namespace {

namespace au = velloran::automation;

class Adder : public au::Dispatch {
public:
    const std::vector<au::Method>& Methods() const override {
        static const std::vector<au::Method> m = {{1,
                                                   "Add",
                                                   {{"a", au::Type::Long, false},
                                                    {"b", au::Type::Long, false},
                                                    {"sum", au::Type::Long, true}}}};
        return m;
    }
    std::int32_t Invoke(int, std::vector<au::Value>& a, std::int32_t& result) override {
        ++calls;
        a[2].l = a[0].l + a[1].l;
        result = 0;
        return au::kOk;
    }
    int calls = 0;
};

TEST(Dispatch, ArgumentsAreCheckedAgainstTheTableBeforeTheObjectSeesThem) {
    Adder adder;
    struct Case {
        int dispId;
        std::vector<au::Value> args;
        std::int32_t status;
    };
    const Case cases[] = {
        {1, {au::Value::Long(2), au::Value::Long(3), au::Value::Long(0)}, au::kOk},
        {2, {}, au::kMemberNotFound},
        {1, {au::Value::Long(2), au::Value::Long(3)}, au::kBadParamCount},
        {1, {au::Value::Long(2), au::Value::Double(3), au::Value::Long(0)}, au::kTypeMismatch},
    };
    for (const Case& c : cases) {
        std::vector<au::Value> args = c.args;
        std::int32_t result = -1;
        EXPECT_EQ(au::InvokeChecked(adder, c.dispId, args, result), c.status) << c.dispId;
        if (c.status == au::kOk) {
            EXPECT_EQ(args[2].l, 5);
            EXPECT_EQ(result, 0);
        }
    }
    EXPECT_EQ(adder.calls, 1);
    EXPECT_EQ(au::FindMethod(adder.Methods(), "Add"), &adder.Methods()[0]);
    EXPECT_EQ(au::FindMethod(adder.Methods(), "add"), nullptr);
}

} // namespace
