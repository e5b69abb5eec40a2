#pragma once
// CTamrixDoc: the one document of the transmission-line application, the command hub of its
// main menu. On the method applications' document framework (setup file, default setup,
// preferences, first idle step) it owns the channels (CChannelMgr with one CLine per
// channel), lends the connected analyzer's instrument interface to the active channel, keeps
// the values the setup file carries and the result slots, and runs its first idle step.
//
// Qt-free: it reaches the operator through the operator seam and the file-dialog seam, its
// main window and chart view through a DocumentHost, the instrument module through the
// component layer, and its profile through velloran::ui::Profile.

#include "app/channel/ChannelMgr.h"
#include "app/document/DocumentHost.h"
#include "app/frame/FrameDocument.h"
#include "app/frame/InstrumentConnection.h"
#include "chart/results/MyTrace.h"
#include "engine/line/LineHost.h"
#include "instruments/core/InstrumentChoice.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/Document.h"
#include "platform/ui/core/Profile.h"

#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class IMeas;
namespace velloran::calwizard {
class CalSetHost;
class WizardRunner;
} // namespace velloran::calwizard

// The values of the setup file's document record that the program only carries.
struct CarriedSettings {
    bool keptFlag2 = false; // set by a reset
    int keptValue8 = 0;     // cleared by a reset
    // The settings record and the format records as last loaded, carried to the next save
    // by the setup-file module; empty: never loaded.
    std::string record;
    std::string formats;
};

// Creates the instrument object of a module class (CLSID text) and hands out one reference
// to its IMeas; null when it cannot. The default creates it through the class registry.
using InstrumentFactory = std::function<IMeas*(const std::string& clsid)>;

// Reads or writes the setup archive; the setup-file module installs them. Load throws on a
// file it cannot read.
struct SetupArchiveIo {
    std::function<void(CTamrixDoc&, std::istream&)> load;
    std::function<void(CTamrixDoc&, std::ostream&)> save;
};
// Save and Save As (the setup file at path; false when it was not written, reported), and
// what the operator is told about an error that ended Open; the setup-file module installs
// them.
struct SetupFileHooks {
    std::function<bool(CTamrixDoc&, const std::string&)> saveFile;
    std::function<void(CTamrixDoc&, std::exception_ptr)> report;
};

class CTamrixDoc : public frame::CFrameDocumentOf<CChannelMgr>,
                   public LineHost,
                   private frame::InstrumentConnectionSite {
public:
    static constexpr const char* kVersionText = "QRVLumexE7.0106";
    static constexpr const char* kDefaultSetupFile = "zovo.dev";
    static constexpr const char* kSetupChangedMessage =
        "The setup has been changed by the instrument.";

    // profile: the application profile; store: the settings store with the shared
    // "Instrument" key; host: the window side (a NoDocumentHost without windows). None is
    // owned; the host outlives the document.
    CTamrixDoc(velloran::ui::Profile& profile, velloran::registry::Store store, DocumentHost& host);
    ~CTamrixDoc() override;

    // ---- Fields, in declaration order (showLoadMessages, setupLoaded, channels and
    // alwaysOnTop are the framework's) -----------------------------------------------------
    IMeas* instrument = nullptr; // one reference held while connected
    char cardAddress[260] = {};
    char instrumentAddress[260] = {};
    char cardClsid[260] = {};
    char instrumentClsid[260] = {};
    bool forwardOnlyHardware = false;
    bool retrieveWithPause = false;
    char versionText[16] = {};
    int includeSensitivity = 0;
    int scaleSheetPage = 0;
    CarriedSettings legacySettings;
    std::time_t legacyMeasurementTime = 0;
    std::string chartTitle;
    std::string chartSubtitle;
    CMyTrace legacyTraces[4]; // the result slots "< Data", "< Memory 1" .. "< Memory 3"
    bool instrumentReady = false;
    int portCount = 0;
    std::uint32_t rotCookie = 0;
    // Set by a save that failed and told the operator why, so the caller adds no second
    // message; cleared by whoever asks.
    bool saveFailureTold = false;

    // ---- Wiring ----------------------------------------------------------------------------
    void SetHost(DocumentHost& host);
    DocumentHost& Host() const { return *host_; }
    void SetInstrumentFactory(InstrumentFactory factory) {
        connection_.SetFactory(std::move(factory));
    }
    void SetSetupArchiveIo(SetupArchiveIo io);
    void SetSetupFileHooks(SetupFileHooks hooks);

    // ---- What its channels ask of it ----------------------------------------------------------
    CMyTrace* ResultSlot(int slot) override;
    std::string InstrumentClsid() const override;
    int PortCount() const override { return portCount; }
    bool ForwardOnlyHardware() const override { return forwardOnlyHardware; }
    bool RetrieveWithPause() const override { return retrieveWithPause; }
    void ShowSetupSheet(CLine& line, int page) override { host_->ShowSetupSheet(line, page); }
    void ShowFitStatistics(CLine& line, const std::string& report, int model) override {
        host_->ShowFitStatistics(line, report, model);
    }
    // Inside a call from another program the setup answers the step window's buttons.
    std::unique_ptr<BackingStepDialog> CreateBackingStepDialog() override;
    // The save page of the calibration sheet through the calibration runner; without one the
    // operator is told that the upload is not available.
    bool AskCalSetLocation(bool freeText, std::string& chosen) override;
    // Inside a call from another program the setup answers the stack dialog.
    bool RunStackDialog(CLine& line, StackSettings& settings) override;
    using velloran::ui::Document::UpdateAllViews;
    void UpdateAllViews() override { velloran::ui::Document::UpdateAllViews(nullptr); }
    void RefreshActiveChannel() override { host_->RefreshActiveChannel(); }
    void BringMainWindowToTop() override { host_->BringMainWindowToTop(); }
    // The "Select Cal Set" sheet through the calibration runner; false without one. During a
    // call from another program the sheet is refused, and the answer says what it was for.
    bool RunCalSetSelection(CLine& line, const std::string& prompt) override;

    // ---- Operations other parts call ----------------------------------------------------------
    std::string GetInstrumentId() const;
    bool GetActivePorts(int& port1, int& port2) const;
    void GetActiveFrequencyRange(double& start, double& stop);
    bool IsTraceSlotFilled(int slot) const;
    bool IsTraceSlotShown(int slot) const;
    void ClearTraceSlots() override;
    bool InstrumentHasListMode() const;
    void RebuildActiveFrequencyList();
    void SetupActiveInstrument();
    void PresetActiveInstrument();
    void VerifyActiveInstrument(const std::string& message);
    void ShowInstrumentRequired();
    bool UploadsUnsupported() const;

    // ---- Instrument connection --------------------------------------------------------------
    void ReadInstrumentSettings();
    void WriteInstrumentSettings();
    bool ChooseInstrument();
    bool ConnectInstrument();
    bool EnsureInstrumentConnected();
    // Before a command or call that talks to the analyzer: an analyzer whose link was lost
    // (CheckInstrumentLost) is connected again the way a measurement connects it, and set up
    // without a preset when it came back calibrated. True when the document has an analyzer
    // now; false without one (never connected, taken offline, or not reachable again: the
    // connection's failure is then told).
    bool ReconnectLostInstrument();
    // The link to the analyzer was lost and has not been made again since.
    bool InstrumentLost() const { return instrumentLost_; }
    void DisconnectInstrument();
    // After a command that talked to the analyzer failed: when the analyzer no longer
    // answers, the operator is told (the command and the address), the document goes
    // offline and the next command that needs the analyzer offers to connect again.
    // True when the analyzer was found lost.
    bool CheckInstrumentLost(const char* activity);
    // One harmless query the connected analyzer must answer (true when it cannot be asked).
    bool InstrumentStillAnswers();
    bool IsSingleSweep() const;

    // ---- Measurement ------------------------------------------------------------------------
    // "Trigger Measurement": the active channel, or every selected one in turn (the trigger
    // scope); 0 when every channel measured, 1 when no instrument could be used or a
    // measurement failed (the channels after it are left alone).
    long TriggerMeasurement();

    // ---- Automation (DocumentAutomation.h gives the rules) ---------------------------------
    // 1 when the values would break the channel (nothing changes) or the analyzer did not
    // take them (the channel holds what it took), else 0. Every 1 tells the caller why.
    std::int32_t AutomationSetMeasurement(double start, double stop, int points, int mode);
    // 1 for values the sheet refuses (nothing changes), else 0.
    std::int32_t AutomationSetSampleHolder(double length, double distance, double thickness,
                                           int unit, int type, double cutoff);
    // Runs the GRL wizard as in interactive use (the call may wait for the operator); 1 with
    // the reason when the calibration was not made (a check refused it, the operator
    // cancelled), else 0.
    std::int32_t AutomationPerformGrlCal();
    std::int32_t AutomationOpenSetupFile(const std::string& file);
    std::int32_t AutomationSaveSetupFile(const std::string& file);
    // 1 (with the reason for the caller) when there is no such channel.
    std::int32_t AutomationActivate(int channel);

    // ---- Default setup ("zovo.dev", DefaultSetupPath) ------------------------------------------
    void ResetDocument() override;

    // ---- Framework hooks ----------------------------------------------------------------------
    bool OnNewDocument() override;
    // The first idle step, once per process (tests call it directly).
    void RunFirstIdleStep() override;
    // Loads a PRN data file; the data-file module installs the reader.
    void SetPrnReader(std::function<bool(CTamrixDoc&, const std::string&)> reader);

    // ---- Commands ---------------------------------------------------------------------------
    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

    void OnAutoscale();
    void OnSetScale();
    void OnDefaultScale();
    void OnDataToMemory();
    void OnTraceMath();
    void OnSetVerticalScale();
    void OnSetHorizontalScale();
    void OnMarker();
    void OnForwardOnly();
    void OnDefineMeasurement();
    void OnSelectInstrument();
    void OnToggleSensitivity();
    void OnOmitCalibrationCheck();
    void OnCalculateFwdRevAvg();
    void OnTurnCalibrationOn();
    void OnTurnCalibrationOff();
    void OnChannels();
    void OnResetFactoryDefault();
    void OnSampleThickness();
    void OnWorkOffline();
    void OnAlwaysPresetInstrument();
    void OnSingleSweep();
    void OnGoToLocal();
    void OnTriggerMeasurement();
    void OnRetrieve();
    void OnRetrieveWithPause();
    void OnRecalculate();
    // Runs step on the active channel and records a success under name.
    bool RunActiveChannelStep(const char* name, bool (CLine::*step)()); // true when done
    void OnSelectCalSet();
    void OnGatedResponseIsolationCal();
    void OnGrlFromCalSet();
    bool GrlFromCalSet(); // true when made
    void OnOneTierGrl();
    void OnTransmissionResponseIsolationCal();
    void OnCorrugatedResponseCal();
    void OnApplyGatedResponseIsolation();

    void OnUpdateForwardOnly(velloran::ui::CommandUi& ui);
    void OnUpdateOmitCalibrationCheck(velloran::ui::CommandUi& ui);
    void OnUpdateCalculateFwdRevAvg(velloran::ui::CommandUi& ui);
    void OnUpdateWorkOffline(velloran::ui::CommandUi& ui);
    void OnUpdateAlwaysPresetInstrument(velloran::ui::CommandUi& ui);
    void OnUpdateSingleSweep(velloran::ui::CommandUi& ui);
    void OnUpdateToggleSensitivity(velloran::ui::CommandUi& ui);
    void OnUpdateFreeSpaceCalibration(velloran::ui::CommandUi& ui);
    void OnUpdateApplyGatedResponseIsolation(velloran::ui::CommandUi& ui);
    void OnUpdateCorrugatedResponseCal(velloran::ui::CommandUi& ui);

    struct CalibrationCheck;

    // ---- Calibrations ---------------------------------------------------------------------
    // The five calibrations of the menu on a channel: true when made.
    using CalibrationSequence = bool (*)(CLine&, velloran::calwizard::CalSetHost&,
                                         velloran::calwizard::WizardRunner&);
    static bool GatedResponseIsolationSequence(CLine&, velloran::calwizard::CalSetHost&,
                                               velloran::calwizard::WizardRunner&);
    static bool GrlFromCalSetSequence(CLine&, velloran::calwizard::CalSetHost&,
                                      velloran::calwizard::WizardRunner&);
    static bool OneTierGrlSequence(CLine&, velloran::calwizard::CalSetHost&,
                                   velloran::calwizard::WizardRunner&);
    static bool TransmissionResponseIsolationSequence(CLine&, velloran::calwizard::CalSetHost&,
                                                      velloran::calwizard::WizardRunner&);
    static bool CorrugatedResponseSequence(CLine&, velloran::calwizard::CalSetHost&,
                                           velloran::calwizard::WizardRunner&);
    // After a calibration of the line: the chart view keeps its calibration data with the
    // current time, and its traces are refreshed. Nothing without a view.
    void StoreCalibration(CLine& line);

    // ---- Upload to Analyzer and the Measurements dialog's raw items -------------------------
    // One of the "Upload to Analyzer" commands (TamrixDocUpload.h).
    void OnUploadToAnalyzer(velloran::ui::CommandId id);
    // A raw item of the channel with that number as a new trace of the active chart, undoably;
    // nothing without a view, or for a channel that does not exist (TamrixDocRawItems.h).
    void ShowRawItem(const RawItem& item, int channel);

private:
    // Measures one channel with the gate and sweep handling around it and records it.
    bool MeasureChannel(CLine& line);
    // The checks in order, the first failing one told; then the sequence on the active channel
    // and the chart refreshed. True when the calibration was made.
    bool RunCalibrationEntry(const CalibrationCheck* checks, int count, const char* name,
                             CalibrationSequence sequence);
    void ReleaseInstrument();
    void ToggleInstrumentDword(const char* name);
    // Status, preset (none for an analyzer that comes back calibrated after a lost link),
    // restore, close; ready; views.
    void SetupInstrumentAfterConnect();
    // With the operator's consent (always during a call), connected and set up; false when
    // not.
    bool ConnectAndSetUp();
    // What the analyzer connection asks of the document.
    IMeas*& HeldInstrument() override { return instrument; }
    frame::InstrumentSelection Selection() const override;
    void SetSelection(const frame::InstrumentSelection& selection) override;
    void LetGoInstrument() override;
    void InstrumentConnected() override;
    void InstrumentFailed() override;
    std::optional<InstrumentChoice> ChooseInstrument(const std::string& address) override {
        return host_->ChooseInstrument(InstrumentStore(), InstrumentClsid(), address);
    }

    DocumentHost* host_;
    frame::InstrumentConnection connection_{store_, *this};
    bool instrumentLost_ = false; // the link went: the next connection is a return
};

// The message box of the document's parts, owned by the main window: the operator seam.
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style);
