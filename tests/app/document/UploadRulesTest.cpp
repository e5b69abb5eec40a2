// "Upload to Analyzer" without an analyzer: which commands the document serves and enables,
// when they stay silent, and the messages that stand for what cannot be sent.

#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/ui/core/CommandRouter.h"
#include "platform/ui/core/Profile.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

namespace op = velloran::op;
using velloran::ui::CommandId;
using velloran::ui::UpdateResult;

// Modules for which an upload command gets as far as asking for an instrument, and so shows a
// message when none is connected.
constexpr const char* kWithUploads[] = {"{F6C91E5E-EFF4-11D2-9508-E759F1224F5F}",
                                        "{F6C91E5E-EFF4-11D2-9508-E759F1224F6A}",
                                        "{F6C91E5E-EFF4-11D2-9508-E759F1224F6E}"};
// With these selected the same commands are accepted but say nothing, even though no instrument is
// connected.
constexpr const char* kWithoutUploads[] = {"", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}",
                                           "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}",
                                           "{F6C91E5E-EFF4-11D2-9508-E759F1224F6F}"};

// One menu row. The caption is also the title expected on the message box. The flag marks rows
// that send measured data, for which the derived arrays are rebuilt first. Captions repeat (33112
// and 33113 share one), so failures are reported by id.
struct Upload {
    CommandId id;
    const char* caption;
    bool measurement;
};

// The menu's rows, in its order.
constexpr Upload kUploads[] = {
    {33058, "Upload crosstalk (1,2)", false},
    {33059, "Upload crosstalk (2,1)", false},
    {33060, "Upload directivity (1,1)", false},
    {33061, "Upload directivity (2,2)", false},
    {33062, "Upload load match (1,2)", false},
    {33063, "Upload load match (2,1)", false},
    {33064, "Upload reflection tracking (1,1)", false},
    {33065, "Upload reflection tracking (2,2)", false},
    {33066, "Upload source match (1,1)", false},
    {33067, "Upload source match (2,2)", false},
    {33068, "Upload transmission tracking (1,2)", false},
    {33069, "Upload transmission tracking (2,1)", false},
    {33099, "Upload GRI transmission tracking (1,2)", false},
    {33100, "Upload GRI transmission tracking (2,1)", false},
    {33098, "Upload GRI transmission tracking (1,1)", false},
    {33097, "Upload GRI transmission tracking (2,2)", false},
    {33096, "Upload GRI transmission crosstalk (1,2)", false},
    {33101, "Upload GRI transmission crosstalk (2,1)", false},
    {33094, "Upload GRI reflection crosstalk (1,1)", false},
    {33095, "Upload GRI reflection crosstalk (2,2)", false},
    {33116, "Upload GRI plate S11 measurement", true},
    {33117, "Upload GRI plate S21 measurement", true},
    {33118, "Upload GRI plate S12 measurement", true},
    {33119, "Upload GRI plate S22 measurement", true},
    {33120, "Upload GRI empty S11 measurement", true},
    {33121, "Upload GRI empty S21 measurement", true},
    {33122, "Upload GRI empty S12 measurement", true},
    {33123, "Upload GRI empty S22 measurement", true},
    {33071, "Upload measured S11", true},
    {33072, "Upload measured S21", true},
    {33073, "Upload measured S12", true},
    {33074, "Upload measured S22", true},
    {33076, "Upload rotated S11", true},
    {33077, "Upload rotated S21", true},
    {33078, "Upload rotated S12", true},
    {33079, "Upload rotated S22", true},
    {33081, "Upload rotated and de-embeded S11", true},
    {33082, "Upload rotated and de-embeded S21", true},
    {33083, "Upload rotated and de-embeded S12", true},
    {33084, "Upload rotated and de-embeded S22", true},
    {33105, "Upload short backed sample  measurement", true},
    {33110, "Upload sample and backing measurement", true},
    {33111, "Upload backing measurement", true},
    {33112, "Upload single sample  measurement", true},
    {33113, "Upload single sample  measurement", true},
    {33108, "Upload sample and backing measurement", true},
    {33109, "Upload sample,backing and dielectric measurement", true},
};
// The tests loop over this table, so a row lost by accident would merely go untested; the count
// turns that into a build error.
static_assert(std::size(kUploads) == 47);

class UploadRules : public ::testing::Test {
protected:
    // No instrument factory is set and nothing connects, so every test here runs with the document
    // offline.
    UploadRules()
        : dir(std::filesystem::temp_directory_path() /
              ("velloran-uploadrules-" + std::to_string(std::random_device{}()))),
          useOp(ops) {
        std::filesystem::create_directories(dir);
        store = std::make_unique<velloran::registry::Store>(dir / "registry.txt");
        doc = std::make_unique<CTamrixDoc>(profile, *store, headless);
        // The router gets a plain pointer and does not own the document, so nothing may be routed
        // once the destructor has reset doc.
        router.AddTarget(doc.get());
    }
    ~UploadRules() override {
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Dereferenced without a check: it relies on a new document already having an active channel.
    CLine& Line() { return *doc->channels.GetActiveChannel(); }

    std::filesystem::path dir;
    velloran::ui::MemoryProfile profile;
    std::unique_ptr<velloran::registry::Store> store;
    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    NoDocumentHost headless;
    std::unique_ptr<CTamrixDoc> doc;
    velloran::ui::CommandRouter router;
};

TEST_F(UploadRules, EveryUploadIsServedAndEnabledAndTheGapsAreLeftToOthers) {
    // One module from each list: whether uploads are served and enabled does not depend on the
    // selected module, only what they do when run.
    for (const char* clsid : {kWithUploads[0], kWithoutUploads[1]}) {
        std::strcpy(doc->instrumentClsid, clsid);
        for (const Upload& u : kUploads) {
            velloran::ui::CommandUi ui(u.id);
            // Asked twice on purpose: the document itself must claim the command, and the router
            // must then report it as enabled.
            EXPECT_EQ(doc->UpdateCommand(ui), UpdateResult::CommandOnly) << u.id;
            EXPECT_TRUE(router.Query(u.id).IsEnabled()) << u.id;
        }
    }
    // Between and around the uploads: not the document's.
    for (CommandId id : {33057u, 33070u, 33075u, 33080u, 33085u, 33093u, 33102u, 33104u, 33106u,
                         33107u, 33114u, 33115u, 33124u}) {
        velloran::ui::CommandUi ui(id);
        EXPECT_EQ(doc->UpdateCommand(ui), UpdateResult::NoHandler) << id;
        // False hands the command on to other targets, unlike the silent uploads of the next test,
        // which return true.
        EXPECT_FALSE(doc->ExecuteCommand(id)) << id;
    }
    // Their neighbours in the submenu keep their own handlers.
    for (CommandId id : {vudo_cmd::kTurnCalibrationOn, vudo_cmd::kTurnCalibrationOff}) {
        velloran::ui::CommandUi ui(id);
        EXPECT_EQ(doc->UpdateCommand(ui), UpdateResult::CommandOnly) << id;
    }
}

TEST_F(UploadRules, AModuleWithoutUploadsKeepsEveryCommandSilent) {
    for (const char* clsid : kWithoutUploads) {
        std::strcpy(doc->instrumentClsid, clsid);
        for (const Upload& u : kUploads) {
            // True although nothing happens: the document has dealt with the command, so it is not
            // offered elsewhere.
            EXPECT_TRUE(doc->ExecuteCommand(u.id)) << u.id;
        }
    }
    // Checked once, after all modules, because messages accumulate. The front() is evaluated only
    // when the check fails, that is, when there is a message to show.
    EXPECT_TRUE(ops.Messages().empty()) << ops.Messages().front().text;
}

TEST_F(UploadRules, WithoutAnInstrumentEachCommandSaysSoUnderItsCaption) {
    for (const char* clsid : kWithUploads) {
        std::strcpy(doc->instrumentClsid, clsid);
        // Messages of earlier modules stay in the list, so each pass counts from here. In the
        // second pass shown is 47, and row r is found at 47 + r.
        const std::size_t shown = ops.Messages().size();
        for (const Upload& u : kUploads) {
            // Sent through the router, as a menu choice would be, where the silent test calls the
            // document directly.
            router.Execute(u.id);
        }
        // Asserted, not just expected, because the loop below indexes one message per row.
        ASSERT_EQ(ops.Messages().size(), shown + std::size(kUploads)) << clsid;
        for (std::size_t r = 0; r < std::size(kUploads); ++r) {
            const auto& m = ops.Messages()[shown + r];
            // The text is the same for corrections and measurements; the caption alone tells the
            // operator which command it was.
            EXPECT_EQ(m.text, "An instrument is required for this function.");
            EXPECT_EQ(m.caption, kUploads[r].caption);
            EXPECT_EQ(m.style, 0u); // OK, no icon
        }
    }
}

// The derived arrays are rebuilt before a measurement is looked at, also when there is no
// analyzer to send them to: a channel whose stored measurement belongs to another model has
// none, whatever they held before.
TEST_F(UploadRules, AMeasurementUploadRebuildsTheDerivedArraysFirst) {
    // It has to be a module with uploads, since the others keep the commands silent.
    std::strcpy(doc->instrumentClsid, kWithUploads[0]);
    CLine& line = Line();
    // Fills the arrays with one element per sweep point, so that a rebuild that empties them can
    // be seen. It runs before every command because the one before may have emptied them.
    auto stale = [&line] {
        for (CData* a : line.uploads.raw.All()) {
            a->SetSize(line.sweep.numPoints);
        }
        line.uploads.shortBackedData.SetSize(line.sweep.numPoints);
    };
    line.hasMeasurement = 1;
    // Adding one makes the models differ whatever the channel's default is. With hasMeasurement
    // set, the mismatch is the reason there is nothing to derive.
    line.options.measuredModel = line.options.model + 1;
    for (const Upload& u : kUploads) {
        SCOPED_TRACE(u.id);
        stale();
        doc->ExecuteCommand(u.id);
        // Measurement rows must leave the arrays empty; correction rows must not touch them, so
        // they keep their numPoints elements.
        const int left = u.measurement ? 0 : line.sweep.numPoints;
        EXPECT_EQ(line.uploads.raw.s11.GetSize(), left);
        EXPECT_EQ(line.uploads.raw.s22.GetSize(), left);
        // Checked for every row, not just the short backed one: uploading measured S11 (33071) has
        // to empty this array too, so the rebuild covers more than the array being sent.
        EXPECT_EQ(line.uploads.shortBackedData.GetSize(), left);
    }
}

} // namespace
