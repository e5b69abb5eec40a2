#include "engine/line/LineUnits.h"

#include "engine/line/LineEnums.h"

const char* LengthUnitName(int unit) {
    static const char* const names[] = {"inch", "mil", "cm", "mm", "m"};
    return unit >= 0 && unit < 5 ? names[unit] : "";
}

double GetLengthFactor(int unit) {
    switch (unit) {
    case INCH:
        return 1.0 / 39.37; // 0.025400050800101603
    case MIL:
        return 1.0 / 39370.0; // 2.54000508001016e-05; inch/1000 is a different double
    case CM:
        return 0.01;
    case MM:
        return 0.001;
    default:
        return 1.0;
    }
}
