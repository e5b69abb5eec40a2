#pragma once

// What one family of mnemonic analyzers says differently: the forms of its commands and the
// pauses its analyzers need after them. CMnemonicDriver runs the operations both families
// share from it; each driver gives its family's table (DalqmodCommands, OsselmodCommands)
// and keeps only the operations whose steps differ.
//
// To add a family: a table like theirs, and a driver derived from CMnemonicDriver for the
// operations whose sequence is its own.

// A command and the pause after it (sent whether or not the command went out).
struct MnemonicStep {
    const char* command;
    int pauseMs; // 0: none
};

struct MnemonicCommandSet {
    int maxPoints;   // points of a sweep
    bool pacedForm3; // a FORM3 block is sent in paced parts (the session's form)

    // Sweep values: <prefix><number><suffix>, numbers in the mnemonic form.
    const char* startPrefix;     // then hertz
    const char* stopPrefix;      // then hertz
    const char* frequencySuffix; // after either frequency
    const char* pointsPrefix;
    const char* pointsSuffix;

    MnemonicStep hold;
    MnemonicStep correctionOff;
    MnemonicStep continuous;
    // Selecting S11, S21, S12, S22 (in that order) with the display format of the family.
    MnemonicStep select[4];
    // The raw data of the selected parameter out of the analyzer and into it, in the same
    // order.
    const char* rawOutput[4];
    const char* rawInput[4];
    MnemonicStep gateOn;
    MnemonicStep gateOff;
    MnemonicStep timeDomainOn;
    MnemonicStep timeDomainOff; // back to the frequency domain

    // A calibration coefficient "INPUCALCnn" goes out after pauseBefore ms, its block after
    // pauseAfter ms more.
    int coefficientPauseBefore;
    int coefficientPauseAfter;
    // The pause after each "SDON;" of a ten-segment list.
    int segmentDonePause;
};
