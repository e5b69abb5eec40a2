#pragma once

#include "instruments/core/MeasModuleInfo.h"

// The Dalqmod module's identity with its driver factory (a CDalqmod on the real clock).
const velloran::instruments::MeasModuleInfo& DalqmodInfo();
