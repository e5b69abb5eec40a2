/*
 * Holds one measured data set: complex arrays under 16-bit keys and the frequencies they share by
 * position. Callers fill it through the setters, and GetPlotData picks the array for a plot format
 * and turns it into curves. The container is reference counted, and its last release takes it out
 * of the registry and deletes it. Serialize stores the registry id and the count as well, which
 * lists loaded later use to find it again and correct the count.
 */
#include "model/containers/DataContainer.h"

#include "model/archive/Archive.h"
#include "model/containers/DataContainerMgr.h"
#include "model/format/PlotFormat.h"
#include "model/format/PlotValues.h"
#include "platform/operator/Operator.h"

#include <cmath>
#include <limits>
#include <stdexcept>

CDataContainer::~CDataContainer() = default;

// Acts only when the count reaches exactly zero. Without an owner the object is not deleted even
// then; with one, it leaves the registry first, while registryId can still be read, and the caller
// must not touch it afterwards.
int CDataContainer::Release() {
    const int count = --refCount;
    if (count != 0)
        return count;
    if (owner) {
        owner->Remove(registryId);
        delete this;
    }
    return 0;
}

// Makes up for a stored count that is too low: with 2 loaded holders a count of 1 becomes 2, while
// a count of 3 stays.
void CDataContainer::RaiseCountToHolders() {
    int holders = 0;
    for (int count : m_loadedHolders)
        holders += count;
    if (refCount < holders)
        refCount = holders;
}

void CDataContainer::SetData(std::uint16_t key, const CComplex* values, int count) {
    auto& slot = m_arrays[key];
    if (!slot)
        slot = std::make_unique<Array>();
    // Null or empty input keeps the key with an empty array, so GetData then returns a pointer to
    // an empty array, not null as for a key never set.
    if (count <= 0 || !values) {
        slot->clear();
        return;
    }
    slot->assign(values, values + count);
}

const CDataContainer::Array* CDataContainer::GetData(std::uint16_t key) const {
    const auto it = m_arrays.find(key);
    return it == m_arrays.end() ? nullptr : it->second.get();
}

int CDataContainer::SetFrequencies(const double* frequencies, int count) {
    if (count <= 0 || !frequencies)
        m_frequencies.clear();
    else
        m_frequencies.assign(frequencies, frequencies + count);
    return static_cast<int>(m_frequencies.size());
}

void CDataContainer::ClearData() {
    m_arrays.clear();
    m_frequencies.clear();
}

// NaN stands for values not yet known. Both arrays get the length of the frequency list, which
// GetPlotData requires.
void CDataContainer::InitMaterialData(const std::vector<double>& frequencies) {
    ClearData();
    SetFrequencies(frequencies);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Array unknown(frequencies.size(), CComplex(nan, nan));
    SetData(kPermittivityKey, unknown);
    SetData(kPermeabilityKey, unknown);
}

// Makes deep copies, so the two containers share no arrays. registryId, refCount and owner are
// left alone because they belong to this object's own registration and holders.
void CDataContainer::CopyFrom(const CDataContainer& source) {
    if (&source == this)
        return;
    id = source.id;
    type = source.type;
    timeStamp = source.timeStamp;
    valid = source.valid;
    // Cloned into a local map first, so a failed allocation here leaves the present arrays whole.
    std::map<std::uint16_t, std::unique_ptr<Array>> arrays;
    for (const auto& [key, array] : source.m_arrays)
        arrays[key] = std::make_unique<Array>(*array);
    m_arrays.swap(arrays);
    m_frequencies = source.m_frequencies;
}

bool CDataContainer::GetPlotData(int format, std::vector<double>& frequencies,
                                 std::vector<double>& x, std::vector<double>& y) const {
    // Permittivity is the default; a network format reads the array stored under the container's
    // own type.
    std::uint16_t key = kPermittivityKey;
    if (IsPermeabilityFormat(format))
        key = kPermeabilityKey;
    else if (IsNetworkFormat(format))
        key = static_cast<std::uint16_t>(type);
    const Array* array = GetData(key);
    if (!array)
        return false;
    // Values and frequencies are matched by index, so unequal lengths cannot be plotted. Both
    // failure returns come before the outputs are written, leaving the caller's vectors as they
    // were.
    if (array->size() != m_frequencies.size()) {
        velloran::op::Current().MessageBox("Incomplete data!", "", velloran::op::kOk);
        return false;
    }
    const int n = static_cast<int>(m_frequencies.size());
    frequencies = m_frequencies;
    ComputePlotValues(format, m_frequencies.data(), array->data(), n, x, y);
    if (m_interpolateGaps) {
        const bool bridgeX = IsColeColeFormat(format);
        for (const auto& [start, end] : m_gaps) {
            // Skips gaps that reach outside the data and those with no point between their ends.
            if (start < 0 || end >= n || end - start < 2)
                continue;
            const double span = end - start;
            for (int j = start + 1; j < end; ++j) {
                // Linear by index, not by frequency. For a gap from 2 to 5 with y 1 and 4 at its
                // ends, point 3 gets (1*2 + 4*1)/3 = 2 and point 4 gets 3.
                y[j] = (y[start] * (end - j) + y[end] * (j - start)) / span;
                if (bridgeX)
                    x[j] = (x[start] * (end - j) + x[end] * (j - start)) / span;
            }
        }
    }
    return true;
}

namespace {

// Writes the count, then the elements as they lie in memory, so a change to the layout of CComplex
// changes the file format.
void WriteComplexArray(CArchive& ar, const CDataContainer::Array& a) {
    ar.WriteCount(a.size());
    ar.WriteBlock(a.data(), a.size() * sizeof(CComplex));
}

} // namespace

// Loading reads everything into locals and assigns the members only at the end, so an exception on
// the way leaves the container unchanged. The order of reads must match the order of writes.
void CDataContainer::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        id.Serialize(ar);
        ar.WriteInt32(type);
        ar.WriteTime(timeStamp);
        ar.WriteInt32(registryId);
        ar.WriteInt32(refCount);
        ar.WriteInt32(static_cast<std::int32_t>(m_arrays.size()));
        for (const auto& [key, array] : m_arrays) {
            ar.WriteWord(key);
            WriteComplexArray(ar, *array);
        }
        ar.WriteCount(m_frequencies.size());
        ar.WriteBlock(m_frequencies.data(), m_frequencies.size() * sizeof(double));
        ar.WriteByteFlag(valid);
        return;
    }
    const int schema = ar.ReadSchema({1, 2});
    CMeasDataId loadedId;
    loadedId.Serialize(ar);
    const int loadedType = ar.ReadInt32();
    const std::int64_t loadedTime = ar.ReadTime();
    const int loadedRegistryId = ar.ReadInt32();
    const int loadedRefCount = ar.ReadInt32();
    const int arrayCount = ar.ReadInt32();
    // A 16-bit key has 65536 possible values, so a larger count cannot be genuine.
    if (arrayCount < 0 || arrayCount > 0xFFFF + 1)
        throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                "keyed array count " + std::to_string(arrayCount));
    std::map<std::uint16_t, std::unique_ptr<Array>> arrays;
    for (int i = 0; i < arrayCount; ++i) {
        const std::uint16_t key = ar.ReadWord();
        // If a key occurs twice in the archive, the later array replaces the earlier one.
        arrays[key] = std::make_unique<Array>(ar.ReadArray<CComplex>());
    }
    std::vector<double> frequencies = ar.ReadArray<double>();
    // A frequency that is no number would be drawn, compared and saved again as one.
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        if (!std::isfinite(frequencies[i]))
            throw std::invalid_argument("the frequency of point " + std::to_string(i + 1) +
                                        " of a data set is not a finite number");
    }
    // Schema 1 has no such flag, so its data sets load as valid.
    const bool loadedValid = schema >= 2 ? ar.ReadByteFlag() : true;

    id = loadedId;
    type = loadedType;
    timeStamp = loadedTime;
    registryId = loadedRegistryId;
    refCount = loadedRefCount;
    m_arrays.swap(arrays);
    m_frequencies.swap(frequencies);
    valid = loadedValid;
}

// Types 2, 4 and 8 give 1, types 9 to 24 give 2, and the rest, such as 3 or 25, give 0.
int GetDataTypeFamily(int type) {
    if (type == 2 || type == 4 || type == 8)
        return 1;
    if (type >= 9 && type <= 24)
        return 2;
    return 0;
}

// Returns whether the value was replaced; infinities are not NaN and pass through unchanged.
bool ReplaceNaN(double& value) {
    if (!std::isnan(value))
        return false;
    value = -1000000.0;
    return true;
}
