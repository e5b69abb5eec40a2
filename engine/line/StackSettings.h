#pragma once
// The values the "Measure Stacked Model" dialog edits, in the channel's length unit; losses
// positive.

struct StackSettings {
    double sampleThickness = 0;
    double backingThickness = 0;
    double dielectricThickness = 0;
    double backingEpsReal = 0;
    double backingEpsImag = 0;
    double dielectricEpsReal = 0;
    double dielectricEpsImag = 0;
    int lengthUnit = 0; // shown only
    int portCorrectionLength = 0;
    int portCorrection = 0;
    // The stored measurement is calculated again: the dialog measures nothing.
    bool recalculate = false;
};
