// The Dalqmod family's commands: sweep values after a WAIT, linear-polar display, data out
// and in as FORM3, the older time-domain and gate mnemonics, and no pauses of its own.
#include "instruments/dalqmod/Dalqmod.h"

const MnemonicCommandSet& DalqmodCommands() {
    static const MnemonicCommandSet commands = {
        .maxPoints = CDalqmod::kMaxPoints,
        .pacedForm3 = false,
        .startPrefix = "WAIT;STAR",
        .stopPrefix = "WAIT;STOP",
        .frequencySuffix = ";",
        .pointsPrefix = "WAIT;POIN",
        .pointsSuffix = ";",
        .hold = {"WAIT;HOLD;", 0},
        .correctionOff = {"CORROFF;", 0},
        .continuous = {"CONT;WAIT;", 0},
        .select = {{"S11;LINP;", 0}, {"S21;LINP;", 0}, {"S12;LINP;", 0}, {"S22;LINP;", 0}},
        .rawOutput = {"FORM3;OUTPRAW1;WAIT;", "FORM3;OUTPRAW2;WAIT;", "FORM3;OUTPRAW3;WAIT;",
                      "FORM3;OUTPRAW4;WAIT;"},
        .rawInput = {"FORM3;INPURAW1;", "FORM3;INPURAW2;", "FORM3;INPURAW3;", "FORM3;INPURAW4;"},
        .gateOn = {"GATEON;", 0},
        .gateOff = {"GATEOFF;", 0},
        .timeDomainOn = {"TIMB;WAIT;", 0},
        .timeDomainOff = {"FREQ;WAIT;", 0},
        .coefficientPauseBefore = 0,
        .coefficientPauseAfter = 100,
        .segmentDonePause = 0,
    };
    return commands;
}
