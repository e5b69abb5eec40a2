#pragma once
// CVovurDoc: the one document of the coaxial-probe application. On the method applications'
// document framework (setup file, default setup, preferences, first idle step) it owns the
// probe channels, lends the connected analyzer's instrument interface to the active one,
// keeps the values the setup file carries and the four result slots, stores every
// calibration and measurement in the data managers, and is each probe channel's ProbeHost.
//
// Qt-free: the operator through the operator seam, the file dialogs through the file-chooser
// seam, the window side through a VovurDocHost.

#include "app/frame/FrameDocument.h"
#include "app/frame/InstrumentConnection.h"
#include "chart/results/MyTrace.h"
#include "instruments/core/InstrumentChoice.h"
#include "methods/probe/document/ProbeChannels.h"
#include "methods/probe/document/VovurDocHost.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/Profile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class IMeas;

namespace vovur {

// One reference to the IMeas of a module class (CLSID text); null when it cannot be made.
using InstrumentFactory = std::function<IMeas*(const std::string& clsid)>;

} // namespace vovur

class CVovurDoc : public frame::CFrameDocumentOf<CProbeChannelMgr>,
                  public ProbeHost,
                  private frame::InstrumentConnectionSite {
public:
    static constexpr const char* kVersionText = "QRVPravoE07.0105";
    static constexpr const char* kDefaultSetupFile = "probe.dft";
    static constexpr const char* kSetupChangedMessage =
        "The setup has been changed by the instrument.";

    // profile: the application profile; store: the settings store with the shared
    // "Instrument" key. Neither is owned; host may be null (no windows).
    CVovurDoc(velloran::ui::Profile& profile, velloran::registry::Store store,
              VovurDocHost* host = nullptr);
    ~CVovurDoc() override;

    // ---- Fields ---------------------------------------------------------------------------
    IMeas* instrument = nullptr; // one reference held while connected
    std::string cardAddress, instrumentAddress, cardClsid, instrumentClsid;
    std::int32_t includeSensitivity = 0; // the settings record's first value
    std::int32_t calSheetPage = 0;       // its eighth: the calibration sheet's last page
    int portCount = 0;                   // analyzer ports, 0 until read
    std::string keptSettings;            // the settings record as last loaded (carried)
    std::string keptFormats;             // the format records as last loaded (carried)
    CMyTrace legacyTraces[4];

    // ---- Wiring ---------------------------------------------------------------------------
    void SetHost(VovurDocHost* host);
    VovurDocHost& Host() const { return *host_; }
    void SetInstrumentFactory(vovur::InstrumentFactory factory) {
        connection_.SetFactory(std::move(factory));
    }
    // The folder of the default user-standard tables; empty: the default setup's folder.
    void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }

    // ---- ProbeHost -----------------------------------------------------------------------------
    void RenewModule(CProbe& probe) override;
    bool ModuleSelected(const CProbe& probe) const override;
    std::string InstrumentModuleClsid() const override { return instrumentClsid; }
    void ClearTraceSlots() override;
    void NotifyView() override;
    void RefreshActiveChannel(CProbe& probe) override;
    void CalibrationStored(CProbe& probe) override;
    std::string DataFolder() const override;
    void PortChanged(CProbe& probe) override;
    void DocumentModified() override { SetModifiedFlag(true); }
    void StoreResult(CProbe& probe) override;
    bool ChooseVexaModule(const std::vector<std::string>& texts, const std::string& current,
                          int& chosen) override;

    // ---- Operations ------------------------------------------------------------------------
    CProbe* Active() const { return channels.GetActiveChannel(); }
    std::string GetInstrumentId() const;
    int GetProbePort() const;
    bool SupportsListSweep() const;
    // The frequencies and e values into result slot (both valid flags set); e resized to the
    // frequencies when the counts differ. Nothing for empty e values.
    void StoreLegacyTraceData(const CFreqList& frequencies, const CData& e, int slot);
    // The container kinds of probe channel n's arrays, filled from its fields (only arrays
    // with m_nPoints points), stamped with time.
    void StoreIntermediateData(int channel, std::int64_t time);
    void StoreSampleData(int channel, std::int64_t time);
    // The results of result slot 0 and the sample reflection of channel n, which becomes the
    // channel of the last measured or imported results.
    void StoreMeasurement(int channel, std::int64_t time);
    // The channel whose results were measured or imported last, while it exists; else the
    // active one.
    CProbe* LastResultChannel() const;
    // A new measurement of channel n recorded as the undoable "Trigger Vovur".
    void RecordMeasurement(int channel, const std::string& name = "Trigger Vovur");
    // After a calibration step changed the module count (Part of the post-load fix-up).
    void FixRefreshStandard();

    // ---- Data files (written whole, replacing the file at once; false after a message) ----
    bool WriteProbeDataFile(const std::string& path);
    // Every channel with results: format 0 e' and e'', 1 e' and e''/e'; unit "GHz" .. "Hz".
    bool WriteProbeCsvFile(const std::string& path, int format, const std::string& unit);
    // The charts' traces: scope 1 the active chart's active trace, 2 every displayed trace;
    // format 0 real and imaginary, 1 real and tan, 2 as displayed. Without charts the file
    // holds its head only.
    bool WriteProbeCsvTraceFile(const std::string& path, int scope, int format,
                                const std::string& unit);
    // "Save Data File..." where no operator chooses (a call from another process): the file
    // is the document's name with the kind of data file saved last ("DataType", a ".prn"
    // unless "csv"), in the setup file's folder or, for a document never saved, the data
    // folder; a CSV file takes the save options last chosen, in hertz. No file is replaced:
    // when that name is taken (its path then in `kept`), the name gets the first free number
    // ("Untitled-2.prn"). The path written is kept in `path`; false after a message.
    bool SaveDataFileUnattended(std::string& path, std::string& kept);
    // A ".prn" into a new channel through the undoable "Open Data File".
    bool ReadDataFile(const std::string& path);
    // The S11 of a ".s1p", ".s2p" or ".ts" file solved in a new channel; false after a message.
    bool ImportTouchstone(const std::string& path);

    // ---- Instrument ---------------------------------------------------------------------------
    void ReadInstrumentSettings();
    void WriteInstrumentSettings();
    // Opens the stored analyzer (asking for one when none is stored); false when none opened.
    bool ConnectInstrument();
    // With an instrument the verification of the active channel's set-up; without one the
    // question whether to connect, then the connection.
    bool EnsureInstrument();
    bool VerifyInstrumentSetup(const std::string& message);
    void DisconnectInstrument();
    // What follows a connection: the active channel gets the analyzer and sets it up.
    void SetupInstrumentAfterConnect(const std::string& previousId);

    // ---- Measurement --------------------------------------------------------------------------
    // "Trigger Measurement": 0 when every channel measured, 1 otherwise.
    std::int32_t TriggerProbe();

    // ---- Framework ---------------------------------------------------------------------------
    void ResetDocument() override;
    bool OnNewDocument() override;
    void RunFirstIdleStep() override;
    // The setup archive (the bare form of the default setup; a .prb is the same bytes in
    // the compound file's "Contents" stream). Load throws on a file it cannot read.
    void SaveArchive(std::ostream& out);
    void LoadArchive(std::istream& in);

    // ---- Commands ---------------------------------------------------------------------------
    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

    void OnOpenSetupFile();
    void OnTriggerMeasurement();
    void OnPerformCal();
    void OnRefreshCal();
    void OnConfigureCal();
    void OnArmExternalTrigger();
    void OnSetFrequency();
    void OnSelectInstrument();
    void OnSelectPort();
    void OnShowPrompt();
    void OnIncludeSensitivity();
    void OnShowUserStandards();
    void OnAutoRefreshOn();
    void OnMultipleMeasurements();
    void OnChannels();
    void OnMeasurementReport();
    void OnSaveDataFile();
    void OnSaveSParameters();
    void OnImport();
    // The ten "Upload to Analyzer" commands, by id.
    void OnUpload(velloran::ui::CommandId id);
    bool IsUploadUnsupported() const;
    // The analyzer entries of Preferences: "Work Offline" goes offline (or connects) and
    // keeps the choice in the profile's "Offline"; the two toggles of the shared key;
    // "Go To Local"; "Reset Factory Default" resets and, unless offline, connects and sets up.
    void OnWorkOffline();
    void OnAlwaysPresetInstrument();
    void OnSingleSweep();
    void OnGoToLocal();
    void OnResetFactoryDefault();
    void OnUpdateWorkOffline(velloran::ui::CommandUi& ui);
    void OnUpdateAlwaysPresetInstrument(velloran::ui::CommandUi& ui);
    void OnUpdateSingleSweep(velloran::ui::CommandUi& ui);
    // "Upload to Analyzer": the analyzer's correction on or off, and its data-trace display
    // (data to memory, data divided by memory, data alone), by id.
    void OnTurnCalibration(velloran::ui::CommandId id);
    void OnAnalyzerDisplay(velloran::ui::CommandId id);
    void OnUpdateSelectPort(velloran::ui::CommandUi& ui);
    void OnUpdateShowPrompt(velloran::ui::CommandUi& ui);
    void OnUpdateIncludeSensitivity(velloran::ui::CommandUi& ui);
    void OnUpdateAutoRefreshOn(velloran::ui::CommandUi& ui);

private:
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
    bool MeasureChannel(CProbe& probe);

    VovurDocHost* host_;
    NoVovurDocHost noHost_;
    std::string dataFolder_;
    int lastResultChannel_ = 0; // 0 before any measurement or import of the document
    velloran::ui::CommandMap<CVovurDoc> map_;
    frame::InstrumentConnection connection_{store_, *this};
};
