#pragma once
// The texts of one marker readout on a chart.

#include <string>

class CDisplayFormat;

struct MarkerReadoutTexts {
    std::wstring text1; // ">" for the active one, "Δ" for delta, then "R:" or "%d:"
    std::string text2;  // stimulus "%0.2f %s" with the SI prefix of Hz, e.g. "2.45 GHz"
    std::string text3;  // y value; Smith: resistance; Cole-Cole and Polar: x value
    std::string text4;  // Smith: reactance; Cole-Cole and Polar: y value; else empty
};

// Resistance and reactance (ohm, 50 ohm reference) of a reflection coefficient re + j im.
// At re = 1, im = 0 both are infinite; the texts then read "inf".
double SmithResistance(double re, double im);
double SmithReactance(double re, double im);

// stimulus, x and y are the marker's values (already differences to the reference for a
// delta marker). `format` is the trace's plot format; `display` its display format.
MarkerReadoutTexts BuildMarkerReadout(int slot, bool activeMark, bool delta, double stimulus,
                                      double x, double y, int format,
                                      const CDisplayFormat& display);

// Visiting order of the readouts: 1, 2, ..., 9, 0.
int MarkerReadoutSlot(int i);
