#pragma once
// CArchDoc: the arch reflectivity application's one document on the method applications'
// document framework. Its channel manager holds one CArch per channel; it keeps the four
// result slots, the document-settings record and the display-format records the ".arc" file
// carries, connects the analyzer and lends it to the active channel, and serves the
// application's own commands: Trigger Measurement over the selected channels, Dera
// Calibration, the "TE and TM" switch, Define Measurement and Channels.
//
// Qt-free: the windows are reached through an ArchDocumentHost, the operator through the
// operator seam, the analyzer module through the module registry (or a factory in tests).

#include "app/datafiles/SaveSnPOptions.h"
#include "app/frame/FrameDocument.h"
#include "app/frame/InstrumentConnection.h"
#include "app/setupfile/FormatRecord.h"
#include "app/setupfile/SettingsRecord.h"
#include "chart/results/MyTrace.h"
#include "instruments/core/InstrumentChoice.h"
#include "methods/arch/document/ArchChannels.h"
#include "methods/arch/document/ArchDocumentHost.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class IMeas;

class CArchDoc : public frame::CFrameDocumentOf<CArchChannelMgr>,
                 public ArchHost,
                 private frame::InstrumentConnectionSite {
public:
    static constexpr int kFormatRecords = 12;

    // profile: the application profile; store: the settings store with the shared
    // "Instrument" key; host (may be null, not owned): the windows.
    CArchDoc(velloran::ui::Profile& profile, velloran::registry::Store store,
             ArchDocumentHost* host = nullptr);
    ~CArchDoc() override;

    void SetHost(ArchDocumentHost* host);
    ArchDocumentHost& Host() const { return *host_; }

    // ---- What the setup file carries --------------------------------------------------------
    std::string versionText;              // "QRVARCHE7.0109"
    SettingsRecord settings;              // block 3, chart title and subtitle among it
    std::array<CMyTrace, 4> legacyTraces; // "< Data", "< Memory 1" to "< Memory 3"
    std::array<FormatRecord, kFormatRecords> formats;
    // Cleared when the operator cancels a load at the instrument question.
    bool operatorContinue = true;

    // ---- The analyzer -----------------------------------------------------------------------
    IMeas* instrument = nullptr; // one reference held while connected
    std::string cardClsid, cardAddress, instrumentClsid, instrumentAddress;
    int portCount = 0;

    using Factory = std::function<IMeas*(const std::string& clsid)>;
    // Tests make the instrument object themselves; by default the module registry does.
    void SetInstrumentFactory(Factory factory) { connection_.SetFactory(std::move(factory)); }
    // The active channel's analyzer identification, empty without one.
    std::string GetInstrumentId() const;
    // Opens the stored analyzer behind the wait window (asking for one when none is stored);
    // false when none is.
    bool ConnectInstrument();
    // An analyzer is connected and agrees with the active channel's setup, or the operator
    // was asked and one was connected now.
    bool EnsureInstrumentConnected();
    void DisconnectInstrument();
    bool IsSingleSweep() const;

    // ---- Setups -------------------------------------------------------------------------------
    // Title "Title", subtitle "SubTitle", fresh result slots and formats, the view reset,
    // one new channel, and a "Data" trace of its results.
    void ResetDocument() override;
    void RunFirstIdleStep() override;
    // Open Setup File: the framework's open, with the file's name kept for what a load tells.
    bool OnOpenDocument(const std::string& path) override;
    // The file a load reads: the one being opened, else the default setup file.
    std::string LoadingFileName() const;
    // After a setup file was taken: the analyzer takes the active channel's setup, the
    // TE-and-TM display rule runs, the views and panes refresh.
    void AfterLoad();

    // ---- Commands -------------------------------------------------------------------------
    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;
    // 0 when every channel it measured succeeded; 1 otherwise, also without an analyzer.
    int TriggerMeasurement();
    void OnTriggerMeasurement() { TriggerMeasurement(); }
    void OnArchCalibration();
    void OnTeAndTm();
    void OnUpdateTeAndTm(velloran::ui::CommandUi& ui);
    void OnDefineMeasurement();
    void OnChannels();
    void OnSelectInstrument();
    void OnSingleSweep();
    // "Save Data File...": ".prn" or ".csv" by the chosen extension; "Save S-Parameters...";
    // "Measurement Report..." of the active channel as PDF.
    void OnSaveDataFile();
    void OnSaveSParameters();
    void OnMeasurementReport();
    // "Import...": the TE file and, with both positions, the TM file into a new channel.
    void OnImport();
    void OnUpdateSingleSweep(velloran::ui::CommandUi& ui);
    // The Preferences menu's analyzer entries: "Work Offline" goes offline (or connects) and
    // keeps the choice in the profile's "Offline"; "Always Preset Instrument" toggles the
    // shared key's value; "Go To Local" returns the analyzer to its front panel.
    void OnWorkOffline();
    void OnAlwaysPresetInstrument();
    void OnGoToLocal();
    void OnUpdateWorkOffline(velloran::ui::CommandUi& ui);
    void OnUpdateAlwaysPresetInstrument(velloran::ui::CommandUi& ui);
    // When the active channel measures TE only, every result trace of the active chart shows
    // TE; the views update in every case.
    void ApplyTeAndTmRule();
    // The sixteen references of the channel as data sets, stamped now, and its traces redrawn.
    void StoreCalibration(CArch& channel);

    // ---- ArchHost -------------------------------------------------------------------------
    IMeas* Instrument() const override { return instrument; }
    std::string ModuleClsid() const override { return instrumentClsid; }
    int PortCount() const override { return portCount; }
    CMyTrace* DataRecord() override { return &legacyTraces[0]; }
    void ClearTraceSlots() override;
    void UpdateAllViews() override { velloran::ui::Document::UpdateAllViews(nullptr); }
    void RefreshView() override;
    void RefreshChannelResults(CArch& arch) override;

private:
    std::string openingFile_; // while OnOpenDocument runs
    void ReleaseInstrument();
    // What the analyzer connection asks of the document.
    IMeas*& HeldInstrument() override { return instrument; }
    frame::InstrumentSelection Selection() const override;
    void SetSelection(const frame::InstrumentSelection& selection) override;
    void LetGoInstrument() override;
    void InstrumentConnected() override;
    void InstrumentFailed() override;
    std::optional<InstrumentChoice> ChooseInstrument(const std::string& address) override {
        return host_->ChooseInstrument(InstrumentStore(), instrumentClsid, address);
    }
    void ReadInstrumentSettings();
    void WriteInstrumentSettings();
    // A measured channel's undoable step, and the analyzer back in continuous sweep unless
    // "Single Sweep" is on.
    bool MeasureChannel(CArch& channel);

    ArchDocumentHost* host_;
    NoArchDocumentHost noHost_;
    velloran::ui::CommandMap<CArchDoc> map_;
    frame::InstrumentConnection connection_{store_, *this};
    // "Save S-Parameters" keeps its choices for the whole run.
    datafiles::SaveSnPOptions snpOptions_;
};
