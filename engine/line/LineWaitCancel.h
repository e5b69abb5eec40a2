#pragma once

#include "instruments/core/IMeasWait.h"

// The observer the channels give their instrument's waits (IMeasWait): while a channel's
// status window is up, a wait on the analyzer that lasts keeps the window served (it runs on
// the UI thread) and ends when the operator presses the window's Cancel.
IInstrumentWaitObserver& LineStatusWaitObserver();
