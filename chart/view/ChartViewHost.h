#pragma once
// The host interface lives with the chart document, which asks it.
#include "chart/document/ChartViewHost.h"
