#pragma once
// One data set shared by the charts, the memories, the setup file and the undo commands:
// its identity (data type and CMeasDataId), time stamp, frequencies and complex arrays
// stored under small keys. Reference counted; registered containers are owned by their
// CDataContainerMgr.
//
// Data types: 8 material results (key 2 permittivity, key 4 permeability); 9-20 error terms
// ED11, ED22, ER11, ER22, ES11, ES22, ET21, ET12, EL21, EL12, EX21, EX12; 21-24 S11, S21,
// S12, S22. Error terms and S-parameters are stored under their own type as key.

#include "model/data/Complex.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"
#include "model/data/MeasDataId.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CArchive;
class CDataContainerMgr;

class CDataContainer {
public:
    static constexpr int kSchema = 2;
    static constexpr std::uint16_t kPermittivityKey = 2;
    static constexpr std::uint16_t kPermeabilityKey = 4;

    using Array = std::vector<CComplex>;
    using Gap = std::pair<std::int32_t, std::int32_t>; // first and last point index

    CMeasDataId id; // ports (-1, -1), kind 0, setup -1 after construction
    int type = 0;
    std::int64_t timeStamp = 0; // seconds since 1970 UTC; 0 until data are stored
    int registryId = 0;
    CDataContainerMgr* owner = nullptr; // not saved
    bool valid = false;                 // data have been stored into it
    int refCount = 0;                   // saved and restored

    CDataContainer() = default;
    virtual ~CDataContainer();
    CDataContainer(const CDataContainer&) = delete;
    CDataContainer& operator=(const CDataContainer&) = delete;

    int AddRef() { return ++refCount; }
    // At 0 a registered container leaves its registry slot and deletes itself; 0 is
    // returned. An unregistered container (a temporary) is never deleted here.
    int Release();

    // Copies the values into the array under key (created when absent).
    void SetData(std::uint16_t key, const CComplex* values, int count);
    void SetData(std::uint16_t key, const Array& values) {
        SetData(key, values.data(), static_cast<int>(values.size()));
    }
    void SetData(std::uint16_t key, const CData& values) {
        SetData(key, values.GetData(), values.GetSize());
    }
    // The array under key, or null.
    const Array* GetData(std::uint16_t key) const;
    const std::map<std::uint16_t, std::unique_ptr<Array>>& GetArrays() const { return m_arrays; }

    // Replaces the frequency list (Hz); returns the count.
    int SetFrequencies(const double* frequencies, int count);
    int SetFrequencies(const std::vector<double>& f) {
        return SetFrequencies(f.data(), static_cast<int>(f.size()));
    }
    int SetFrequencies(const CFreqList& f) { return SetFrequencies(f.GetData(), f.GetSize()); }
    const std::vector<double>& GetFrequencies() const { return m_frequencies; }

    // Deletes every array and the frequency list; gaps stay.
    void ClearData();
    // ClearData, the frequencies, then keys 2 and 4 with one NaN + jNaN per frequency.
    void InitMaterialData(const std::vector<double>& frequencies);
    // id, type, time stamp, valid, deep copies of the arrays, the frequencies; registryId,
    // owner, refCount, gaps and the bridging flag stay.
    void CopyFrom(const CDataContainer& source);

    void SetGaps(const std::vector<Gap>& gaps) { m_gaps = gaps; }
    void GetGaps(std::vector<Gap>& out) const { out = m_gaps; }
    bool HasGaps() const { return !m_gaps.empty(); }
    void SetInterpolateGaps(bool on) { m_interpolateGaps = on; }
    bool GetInterpolateGaps() const { return m_interpolateGaps; }

    // The values of plot format 1-18 (other values: x = frequency, y = re of key 2). False
    // without a word when the needed array is missing; false after the message box
    // "Incomplete data!" when its length differs from the frequency count. Gaps are bridged
    // when the bridging flag is set (gaps that do not lie inside the data are skipped).
    bool GetPlotData(int format, std::vector<double>& frequencies, std::vector<double>& x,
                     std::vector<double>& y) const;

    // The lists of a loaded setup (current measurements, memories, trace-math operands,
    // traces) bind the container without new references: its record restored the count.
    // Each list's load puts the number of its holders here and raises the count to the sum
    // of all lists, so that a damaged count below its holders cannot let one holder's
    // release free the container under another.
    enum LoadedHolders { kActiveList, kMemories, kOperands, kTraces, kLoadedHolderLists };
    int GetLoadedHolders(LoadedHolders list) const { return m_loadedHolders[list]; }
    void SetLoadedHolders(LoadedHolders list, int count) { m_loadedHolders[list] = count; }
    // Never lowers the count: a saved one may include holders that are not saved (undo
    // steps).
    void RaiseCountToHolders();

    // Schema 2 (1 and 2 are read): id, type, time, registryId, refCount, the keyed arrays,
    // the frequencies, valid (a schema-1 record loads as valid). Loading replaces the data
    // only once the whole record was read.
    void Serialize(CArchive& ar);

private:
    friend class CDataContainerMgr;

    std::map<std::uint16_t, std::unique_ptr<Array>> m_arrays;
    std::vector<double> m_frequencies;
    std::vector<Gap> m_gaps;
    bool m_interpolateGaps = true;
    std::array<int, kLoadedHolderLists> m_loadedHolders{};
};

// 1 material data (types 2, 4, 8), 2 network data (9-24), 0 otherwise.
int GetDataTypeFamily(int type);

// A NaN becomes -1000000 and true is returned.
bool ReplaceNaN(double& value);
