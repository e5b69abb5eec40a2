#pragma once
// The arch channel's arrays as data sets of the current-measurement registry, so that charts,
// the "Measurements" tree and the exports reach them: the result (data type 8, kind 0), the
// sixteen calibration references (types 21-24 by S11 S21 S12 S22; kinds 26-29) and the four
// normalised reflection coefficients (types 22 and 23; kinds 30 and 31). An array whose length
// differs from the channel's number of points is left out, so the older set stays.

#include <cstdint>

class CArch;
class CDataContainer;
class CMyTrace;

namespace velloran::arch {

inline constexpr int kResultType = 8;
inline constexpr int kKindTeEmpty = 26;
inline constexpr int kKindTePlate = 27;
inline constexpr int kKindTmEmpty = 28;
inline constexpr int kKindTmPlate = 29;
inline constexpr int kKindTeReflectivity = 30;
inline constexpr int kKindTmReflectivity = 31;
inline constexpr int kTypeS11 = 21;
inline constexpr int kTypeS21 = 22;
inline constexpr int kTypeS12 = 23;
inline constexpr int kTypeS22 = 24;

// time: seconds since 1970.
void StoreArchReferences(const CArch& channel, std::int64_t time);
void StoreArchReflectivity(const CArch& channel, std::int64_t time);
// The result slot's first array (TE in the real part, TM in the imaginary) as the channel's
// result set, when the slot holds data.
void StoreArchResults(const CArch& channel, const CMyTrace& record, std::int64_t time);
// The slot's first array over the channel's frequencies into a set, marked valid.
void CopyRecordResults(const CArch& channel, const CMyTrace& record, CDataContainer& set);
// After a set-up: the result set takes the channel's frequency list unless it holds data.
void FollowChannelFrequencies(const CArch& channel);

} // namespace velloran::arch
