#pragma once

#include "instruments/core/MeasModuleInfo.h"

// The Osselmod module's identity with its driver factory (a COsselmod on the real clock).
const velloran::instruments::MeasModuleInfo& OsselmodInfo();
