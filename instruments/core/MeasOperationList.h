// The IMeas operations, one line each, in function-table order. Every declaration of them
// (IMeas, CMeas, FakeMeas), the forwarding in Meas.cpp, the driver defaults in MeasDriver.h
// and the name table (MeasOperations.h) are made from this list, so an operation is added
// or changed here alone; a test double with behaviour of its own (FakeMeas) then needs the
// new member's definition, which the link asks for.
//
// Include it with MEAS_OPERATION(slot, name, params, args, answer) defined; it is read as
// many times as it is included:
//   slot    the function-table slot (0-2 IUnknown, 3-6 IDispatch); consecutive from 7
//   params  the parameter list as declared, names included
//   args    the same parameters as call arguments
//   answer  who answers it:
//           Meas    CMeas itself (Meas.cpp); no driver member is made from this line
//           0, 1, 3 the driver member of the same name, whose default answers that value
//                   without analyzer traffic and without touching an argument
//           Custom  the driver member of the same name, its default written in MeasDriver.h
// Slots 7-54 are also named to late binding (DISPID = slot - 6).
// Comments: "P" marks the predicates (0 = yes); "always 0" results that CMeas forces for
// every module (MeasModuleInfo::alwaysZero).
//
// clang-format off
#ifndef MEAS_OPERATION
#error "define MEAS_OPERATION(slot, name, params, args, answer) before including this list"
#endif

MEAS_OPERATION(7, SetCardBSTR, (BSTR bstr), (bstr), Meas)
MEAS_OPERATION(8, OpenCardInst, (), (), Meas)                           // 0 supported model
MEAS_OPERATION(9, Init, (), (), Meas)                                   // 0 session open
MEAS_OPERATION(10, Preset, (), (), 1)
MEAS_OPERATION(11, Setup_inst, (double* FrequencyList, int NumFrequency, int Mode),
               (FrequencyList, NumFrequency, Mode), 1)                  // always 0
MEAS_OPERATION(12, MeasStd, (CData* s11), (s11), 1)
MEAS_OPERATION(13, DownloadCal, (CData* dir, CData* sm, CData* resp), (dir, sm, resp), 1)
MEAS_OPERATION(14, LabelOkCancel, (BSTR* title), (title), 0)
MEAS_OPERATION(15, LabelInst, (BSTR* title), (title), 0)
MEAS_OPERATION(16, SetOkCancel, (), (), 0)
MEAS_OPERATION(17, CheckOkCancel, (int* result), (result), 0)
MEAS_OPERATION(18, KillModelessBox, (), (), Meas)
MEAS_OPERATION(19, CorrectionOff, (), (), 1)
MEAS_OPERATION(20, ClearLabels, (), (), 0)
MEAS_OPERATION(21, Continous, (), (), 1)
MEAS_OPERATION(22, ReadStartFrequency, (double* Start), (Start), 1)      // always 0
MEAS_OPERATION(23, ReadNumPoints, (int* Points), (Points), 1)            // always 0
MEAS_OPERATION(24, ReadStopFrequency, (double* Stop), (Stop), 1)         // always 0
MEAS_OPERATION(25, SetS11, (), (), 1)
MEAS_OPERATION(26, SetS21, (), (), 1)
MEAS_OPERATION(27, SetS12, (), (), 1)
MEAS_OPERATION(28, SetS22, (), (), 1)
MEAS_OPERATION(29, RetMeas, (CData* s11), (s11), 1)
MEAS_OPERATION(30, GetMinFreq, (double* min), (min), 1)
MEAS_OPERATION(31, GetMaxFreq, (double* max), (max), 1)
MEAS_OPERATION(32, GetMaxPoints, (int* num), (num), 1)
MEAS_OPERATION(33, Hold, (), (), 1)
MEAS_OPERATION(34, SetCardInst, (char* card, char* inst), (card, inst), Meas)
MEAS_OPERATION(35, GetCardInst, (char* card, char* inst), (card, inst), Meas)
MEAS_OPERATION(36, GetInstrumentId, (char* Id), (Id), Meas)
MEAS_OPERATION(37, TwoPortOn, (), (), 1)                                 // P
MEAS_OPERATION(38, OnePortOn, (), (), 1)                                 // P
MEAS_OPERATION(39, GetLearnString, (char* Ls), (Ls), 0)
MEAS_OPERATION(40, SetLearnString, (char* Ls), (Ls), 0)
MEAS_OPERATION(41, GetIdString, (char* Id), (Id), Meas)
MEAS_OPERATION(42, LabelOk, (), (), 0)
MEAS_OPERATION(43, IsRT, (), (), 1)                                      // 0 forward only
MEAS_OPERATION(44, SetLearnStr, (char* Ls, short* bytes), (Ls, bytes), Meas)
MEAS_OPERATION(45, GetLearnStr, (char* Ls, short* bytes), (Ls, bytes), 0)
MEAS_OPERATION(46, DataToMemory, (), (), 1)
MEAS_OPERATION(47, DataDivMemory, (), (), 1)
MEAS_OPERATION(48, DisplayData, (), (), 1)
MEAS_OPERATION(49, FwdTwoPortOn, (), (), 1)                              // P
MEAS_OPERATION(50, HasListMode, (), (), 1)                               // P
MEAS_OPERATION(51, ExternalTrigger, (), (), 3)                           // 3 not supported
MEAS_OPERATION(52, CheckExternal, (), (), 1)                             // 0 done, 1 waiting
MEAS_OPERATION(53, Local, (), (), 1)
MEAS_OPERATION(54, SweepMode, (char* Mode), (Mode), 1)
MEAS_OPERATION(55, GateOn, (), (), 1)
MEAS_OPERATION(56, GateOff, (), (), 1)
MEAS_OPERATION(57, TimeDomainOn, (), (), 1)
MEAS_OPERATION(58, TimeDomainOff, (), (), 1)
MEAS_OPERATION(59, FindTimeDomainPeak, (double* time), (time), 1)
MEAS_OPERATION(60, SetGate, (double centre, double span, int shape), (centre, span, shape),
               1)                                                        // shape 0-3
MEAS_OPERATION(61, MeasRaw, (CData* data), (data), 1)
MEAS_OPERATION(62, DownloadData, (CData* data), (data), 1)
MEAS_OPERATION(63, DownloadMemory, (CData* data), (data), 1)
MEAS_OPERATION(64, DownloadTwoPortCal,
               (CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21, CData* el21,
                CData* ex12, CData* et12, CData* el12, CData* ed2, CData* er2, CData* es2),
               (ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2), 1)
MEAS_OPERATION(65, UploadTwoPortCal,
               (CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21, CData* el21,
                CData* ex12, CData* et12, CData* el12, CData* ed2, CData* er2, CData* es2),
               (ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2), 1)
MEAS_OPERATION(66, TriggerSweep, (), (), 1)
MEAS_OPERATION(67, ContinuousSweep, (), (), 1)
MEAS_OPERATION(68, SetTimeDomainRange, (double start, double stop), (start, stop), 1)
MEAS_OPERATION(69, SaveCalSet, (const char* name), (name), 1)
MEAS_OPERATION(70, CorrectionOn, (), (), 1)
MEAS_OPERATION(71, InternalCalOpen, (), (), 1)
MEAS_OPERATION(72, InternalCalShort, (), (), 1)
MEAS_OPERATION(73, InternalCalLoad, (), (), 1)
MEAS_OPERATION(74, InternalCalPort, (), (), 1)
MEAS_OPERATION(75, GetCalSetList, (BSTR* list), (list), 1)
MEAS_OPERATION(76, RecallCalSet, (BSTR* name), (name), Meas)             // driver: 8-bit name
MEAS_OPERATION(77, RunCalWizard, (), (), 1)
MEAS_OPERATION(78, SetCalSetKind, (int kind), (kind), 1)                 // P
MEAS_OPERATION(79, LogMagFormat, (), (), 1)
MEAS_OPERATION(80, Autoscale, (), (), 1)
MEAS_OPERATION(81, Spare81, (), (), 1)
MEAS_OPERATION(82, Spare82, (double value), (value), 1)
MEAS_OPERATION(83, SetPower, (double power), (power), 1)
MEAS_OPERATION(84, SetIFBW, (double bw), (bw), 1)
MEAS_OPERATION(85, SetFrequencySweep, (double start, double stop, int points),
               (start, stop, points), 1)
MEAS_OPERATION(86, CreateTwoPortCalSet, (const char* name), (name), 1)
MEAS_OPERATION(87, Spare87, (int a, int b, int c, int d, int e), (a, b, c, d, e), 1)
MEAS_OPERATION(88, GetMarkerMax, (double* value, double* position), (value, position), 1)
MEAS_OPERATION(89, CenterOnPeak, (), (), 1)
MEAS_OPERATION(90, SetDisplayScale, (double refPosition, double perDivision, double refLevel),
               (refPosition, perDivision, refLevel), 1)                  // always 0
MEAS_OPERATION(91, UploadOnePortCal, (CData* ed, CData* er, CData* es), (ed, er, es), 1)
MEAS_OPERATION(92, ReadPower, (double* power), (power), 1)
MEAS_OPERATION(93, ReadIFBW, (double* bw), (bw), 1)
MEAS_OPERATION(94, SetPorts, (int port1, int port2), (port1, port2), 0)  // <= 0 keeps
MEAS_OPERATION(95, GetPortCount, (int* count), (count), Custom)          // default: 2 ports
MEAS_OPERATION(96, SetDisplayFormat, (const char* format, char* oldFormat, int size),
               (format, oldFormat, size), 1)
MEAS_OPERATION(97, SetAverageCount, (int count), (count), 0)             // <= 1 sets 1

// clang-format on
