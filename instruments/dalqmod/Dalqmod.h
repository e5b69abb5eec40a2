#pragma once

#include "instruments/mnemonic/MnemonicDriver.h"

// The Dalqmod family's commands (DalqmodCommands.cpp).
const MnemonicCommandSet& DalqmodCommands();

// The driver of the Dalqmod analyzers: the mnemonic command set, FORM3 transfers,
// stepped or list sweeps, a response-and-isolation path for transmission, cal sets 1 to 8.
class CDalqmod : public CMnemonicDriver {
public:
    static constexpr int kMaxPoints = 801;

    explicit CDalqmod(velloran::clock::Clock& clock = velloran::clock::realClock());

    int Preset() override;
    int Setup_inst(double* FrequencyList, int NumFrequency, int Mode) override;
    int MeasStd(CData* s11) override;
    int DownloadCal(CData* dir, CData* sm, CData* resp) override;
    int CheckOkCancel(int* result) override;
    int ReadStartFrequency(double* Start) override;
    int ReadNumPoints(int* Points) override;
    int ReadStopFrequency(double* Stop) override;
    int RetMeas(CData* s11) override;
    int TwoPortOn() override;
    int OnePortOn() override;
    int GetLearnString(char* Ls) override;
    int SetLearnString(char* Ls) override;
    int IsRT() override { return 1; }
    int GetLearnStr(char* Ls, short* bytes) override;
    int DataToMemory() override;
    int DataDivMemory() override;
    int DisplayData() override;
    int FwdTwoPortOn() override;
    int HasListMode() override { return 0; }
    int SweepMode(char* Mode) override;
    int SetGate(double centre, double span, int shape) override;
    int DownloadData(CData* data) override;
    int DownloadMemory(CData*) override { return 0; }
    int DownloadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                           CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                           CData* er2, CData* es2) override;
    int UploadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21, CData* el21,
                         CData* ex12, CData* et12, CData* el12, CData* ed2, CData* er2,
                         CData* es2) override;
    int TriggerSweep() override;
    int ContinuousSweep() override;
    int SaveCalSet(const char* name) override;
    int CorrectionOn() override { return 0; }
    int GetCalSetList(BSTR* list) override;
    int RecallCalSet(const char* name) override;
    int SetCalSetKind(int kind) override { return kind == 50 || kind == 100 ? 0 : 1; }
    int SetIFBW(double bw) override;
    int SetFrequencySweep(double start, double stop, int points) override;
    int CreateTwoPortCalSet(const char* name) override;

    const std::string& CalSetName() const { return m_calSetName; }

protected:
    int ErrorCheck() override { return DrainErrors("OUTPERRO;", true); }

private:
    int ReadData(CData* data);
    int ReadActive(const char* command, double* value, const Limits* limits);
    int CalibrationQuery(std::string& reply);
    // Space for a new calibration begun with `begin` ("CALIS111;" or "CALIFUL2;"): 0 when
    // there is space (or the analyzer keeps none), 1 when the operator cancels.
    int CheckSpace(const char* begin, bool deleteCalSet8);
    int ReadCoefficients(CData* const* args, int points);

    std::string m_calSetName;
};
