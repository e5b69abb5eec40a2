#include "chart/report/ChannelReportData.h"

#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"

#include <utility>

namespace {

void StoreList(CArchive& ar, const std::vector<std::string>& list) {
    ar.WriteCount(list.size());
    for (const std::string& s : list) {
        ar.WriteString(s);
    }
}

std::vector<std::string> LoadList(CArchive& ar) {
    const std::size_t count = ar.ReadCount();
    // Every text takes at least its length byte: a count beyond the stream is damage.
    ar.RequireBytes(count);
    std::vector<std::string> list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back(ar.ReadString());
    }
    return list;
}

} // namespace

// Schema, then members 1-14 of the record in order: an int, a list, a text, a list, a text, a
// list, four texts, four lists.
void CChannelReportData::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(1);
        ar.WriteInt32(channelNumber);
        StoreList(ar, equipmentLines);
        ar.WriteString(equipment);
        StoreList(ar, sampleLines);
        ar.WriteString(sample);
        StoreList(ar, otherLines);
        ar.WriteString(other);
        for (const std::string* t : {&reportPath, &fileType, &frequencyUnit}) {
            ar.WriteString(*t);
        }
        for (const auto* list : {&settingsLabels, &settingsValues, &sampleLabels, &sampleValues}) {
            StoreList(ar, *list);
        }
        return;
    }
    const std::int32_t schema = ar.ReadInt32();
    if (schema != 1) {
        CArchiveException::ThrowBadSchema(schema);
    }
    CChannelReportData read;
    read.channelNumber = ar.ReadInt32();
    read.equipmentLines = LoadList(ar);
    read.equipment = ar.ReadString();
    read.sampleLines = LoadList(ar);
    read.sample = ar.ReadString();
    read.otherLines = LoadList(ar);
    read.other = ar.ReadString();
    read.reportPath = ar.ReadString();
    read.fileType = ar.ReadString();
    read.frequencyUnit = ar.ReadString();
    read.settingsLabels = LoadList(ar);
    read.settingsValues = LoadList(ar);
    read.sampleLabels = LoadList(ar);
    read.sampleValues = LoadList(ar);
    *this = std::move(read);
}
