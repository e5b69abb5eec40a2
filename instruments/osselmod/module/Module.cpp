#include "instruments/core/InstrumentModule.h"
#include "instruments/osselmod/OsselmodModule.h"

VELLORAN_INSTRUMENT_MODULE(OsselmodInfo())
