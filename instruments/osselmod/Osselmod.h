#pragma once

#include "instruments/mnemonic/MnemonicDriver.h"

#include <string>

// The Osselmod family's commands (OsselmodCommands.cpp).
const MnemonicCommandSet& OsselmodCommands();

// The driver of the Q316, Q327, Q338, R604 and Q349 analyzers: the mnemonic command
// set with model-dependent set-up, polar data, an always-list sweep with an optional
// dual-channel layout, calibration queries by type and an external trigger.
class COsselmod : public CMnemonicDriver {
public:
    static constexpr int kMaxPoints = 1601;

    explicit COsselmod(velloran::clock::Clock& clock = velloran::clock::realClock());

    void OnModelRecognised() override; // reads the test-set reply
    const std::string& TestSet() const { return m_testSet; }

    int Preset() override;
    int Setup_inst(double* FrequencyList, int NumFrequency, int Mode) override;
    int MeasStd(CData* s11) override;
    int DownloadCal(CData* dir, CData* sm, CData* resp) override;
    int ReadStartFrequency(double* Start) override;
    int ReadNumPoints(int* Points) override;
    int ReadStopFrequency(double* Stop) override;
    int RetMeas(CData* s11) override;
    int TwoPortOn() override;
    int OnePortOn() override;
    int GetLearnString(char* Ls) override;
    int SetLearnString(char* Ls) override;
    int IsRT() override;
    int DataToMemory() override;
    int DataDivMemory() override;
    int DisplayData() override;
    int FwdTwoPortOn() override;
    int HasListMode() override { return 0; }
    int ExternalTrigger() override;
    int CheckExternal() override;
    int SweepMode(char* Mode) override;
    int SetGate(double centre, double span, int shape) override;
    int DownloadData(CData* data) override;
    int DownloadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                           CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                           CData* er2, CData* es2) override;
    int UploadTwoPortCal(CData*, CData*, CData*, CData*, CData*, CData*, CData*, CData*, CData*,
                         CData*, CData*, CData*) override {
        return 0;
    }
    int TriggerSweep() override;
    int SetCalSetKind(int kind) override { return kind == 50 ? 0 : 1; }
    int Spare81() override { return 0; }
    int Spare82(double) override { return 0; }
    int SetIFBW(double bw) override;
    int SetFrequencySweep(double start, double stop, int points) override;
    int CreateTwoPortCalSet(const char* name) override;

protected:
    int ErrorCheck() override;

private:
    bool DualChannel() const { return (m_mode & 2) != 0; }
    // The identification without its line end equals `model`.
    bool IdIs(const char* model) const;
    int ReadData(CData* data);
    int ReadFrequency(const char* query, const char* dalqmodQuery, double* value);
    int ActivateList();
    // A calibration-type query: 0 off, 1 on, 3 when the query failed.
    int CalibrationType(const char* query);

    std::string m_testSet;
};
