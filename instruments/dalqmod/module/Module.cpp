#include "instruments/core/InstrumentModule.h"
#include "instruments/dalqmod/DalqmodModule.h"

VELLORAN_INSTRUMENT_MODULE(DalqmodInfo())
