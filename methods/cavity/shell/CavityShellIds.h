#pragma once
// The Cavity application's identities and command numbers.

#include <cstdint>

namespace cavity {

// The automation class of the document and its dispatch interface.
inline constexpr const char* kDocumentClsid = "{E54B901F-F600-42E7-8396-656EBDCAFC0B}";
inline constexpr const char* kDocumentProgId = "Cavity.Document";
inline constexpr const char* kDocumentIid = "{00D88B05-40FF-452A-9D0A-8821509E77A0}";
inline constexpr const char* kTypeLibrary = "{18D1D6D1-2AC5-4D15-8FBB-211DD0F26034}";
// The start-up lock that serialises starting instances (the named mutex of the platform).
inline constexpr const char* kStartupMutex = "Corvane Resonant Cavity Method";
inline constexpr const char* kAppTitle = "Resonant Cavity Method";
inline constexpr const char* kDocTemplate =
    "Resonant Cavity\n\nCavity Setup\nCavity Setup Files(*.cav)\n.cav\nCavity.Document\n"
    "Cavity.Document";

// Dispatch identifiers of Cavity.Document.
enum DocumentDispId : int {
    kShowDialog = 1,
    kSetRange = 2,
    kMeasureFandQ = 3,
    kZoom = 4,
    kCalculateSPDR = 5,
    kCalculateASTM = 6,
    kOpenSetupFile = 7,
};

// Menu and tool-bar commands.
enum CavityCommand : std::uint32_t {
    kCmdNew = 57600,
    kCmdOpenSetup = 57601,
    kCmdSaveSetup = 57603,
    kCmdPrint = 57607,
    kCmdPrintDirect = 57608,
    kCmdPrintPreview = 57609,
    kCmdRecentFile = 57616,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdSaveData = 32773,
    kCmdSelectInstrument = 32771,
    kCmdPorts = 32772,
    kCmdMeasurementMethods = 32776,
    kCmdHelpTopics = 32777,
    kCmdGoToLocal = 32778,
    kCmdViewToolBar = 59392,
    kCmdViewStatusBar = 59393,
};

// Status-bar panes and strings.
inline constexpr std::uint32_t kPortPane = 131;
inline constexpr std::uint32_t kStatePane = 132;
inline constexpr std::uint32_t kAppTitleString = 57344;
inline constexpr std::uint32_t kIdleString = 57345;

} // namespace cavity
