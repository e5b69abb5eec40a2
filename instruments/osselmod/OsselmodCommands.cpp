// The Osselmod family's commands: sweep values in hertz, polar display, formatted data out,
// the transform and gate mnemonics of the newer analyzers, and the pauses they need.
#include "instruments/osselmod/Osselmod.h"

const MnemonicCommandSet& OsselmodCommands() {
    static const MnemonicCommandSet commands = {
        .maxPoints = COsselmod::kMaxPoints,
        .pacedForm3 = true,
        .startPrefix = "STAR",
        .stopPrefix = "STOP",
        .frequencySuffix = "HZ;",
        .pointsPrefix = "POIN",
        .pointsSuffix = ";WAIT;",
        .hold = {"HOLD;WAIT;", 20},
        .correctionOff = {"CORROFF;", 50},
        .continuous = {"CONT;", 0},
        .select = {{"S11;POLA;", 20}, {"S21;POLA;", 20}, {"S12;POLA;", 20}, {"S22;POLA;", 20}},
        .rawOutput = {"FORM3;OUTPRAW1;", "FORM3;OUTPRAW2;", "FORM3;OUTPRAW3;", "FORM3;OUTPRAW4;"},
        .rawInput = {"INPURAW1;", "INPURAW2;", "INPURAW3;", "INPURAW4;"},
        .gateOn = {"GATEOON;", 20},
        .gateOff = {"GATEOOFF;", 20},
        .timeDomainOn = {"TIMDTRANON;WAIT;", 20},
        .timeDomainOff = {"TIMDTRANOFF;WAIT;", 20},
        .coefficientPauseBefore = 500,
        .coefficientPauseAfter = 0,
        .segmentDonePause = 100,
    };
    return commands;
}
