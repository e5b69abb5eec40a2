/*
 * Stores and loads the report options and the per-channel report records, one Serialize serving
 * both directions by asking the archive which way it runs. Nothing written here names a field, so
 * the order of the calls is the format: the storing and loading branches must take the same fields
 * in the same sequence, behind the schema number. Loading fills a local record and assigns it to
 * the object as the last step, so an exception on the way leaves the object unchanged.
 */
#include "chart/view/ReportRecords.h"

#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"

namespace {

void WriteList(CArchive& ar, const std::vector<std::string>& list) {
    ar.WriteCount(list.size());
    for (const std::string& s : list)
        ar.WriteString(s);
}

std::vector<std::string> ReadList(CArchive& ar) {
    const std::size_t count = ar.ReadCount();
    // Every text takes at least one byte: a count beyond the stream is a damaged record.
    ar.RequireBytes(count);
    std::vector<std::string> list;
    // Reserved only after the check above, so that a damaged count cannot ask for a huge block of
    // memory.
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(ar.ReadString());
    return list;
}

} // namespace

void CReportSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        for (const std::string* s :
             {&title, &company, &user, &address1, &address2, &address3, &phone})
            ar.WriteString(*s);
        for (int v : {value1, value2, flag1, flag2, flag3, flag4})
            ar.WriteInt32(v);
        ar.WriteString(logoName);
        return;
    }
    const int schema = ar.ReadInt32();
    // The accepted numbers are spelled out here, so raising kSchema means widening this test as
    // well.
    if (schema != 1 && schema != 2)
        CArchiveException::ThrowBadSchema(schema);
    // A copy of the present values, not a default record: schema 1 has no logo name, and the copy
    // carries the old one through to the final assignment.
    CReportSettings r = *this;
    for (std::string* s :
         {&r.title, &r.company, &r.user, &r.address1, &r.address2, &r.address3, &r.phone})
        *s = ar.ReadString();
    for (int* v : {&r.value1, &r.value2, &r.flag1, &r.flag2, &r.flag3, &r.flag4})
        *v = ar.ReadInt32();
    if (schema == 2)
        r.logoName = ar.ReadString();
    *this = r;
}

void CChannelReportData::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(channel);
        WriteList(ar, equipmentLines);
        ar.WriteString(equipment);
        WriteList(ar, sampleLines);
        ar.WriteString(sample);
        WriteList(ar, otherLines);
        ar.WriteString(other);
        ar.WriteString(reportPath);
        ar.WriteString(fileType);
        ar.WriteString(frequencyUnit);
        WriteList(ar, settingsLabels);
        WriteList(ar, settingsValues);
        WriteList(ar, sampleLabels);
        WriteList(ar, sampleValues);
        return;
    }
    const int schema = ar.ReadInt32();
    if (schema != kSchema)
        CArchiveException::ThrowBadSchema(schema);
    // Starts from defaults, since the one accepted schema sets each of the fields.
    CChannelReportData r;
    r.channel = ar.ReadInt32();
    r.equipmentLines = ReadList(ar);
    r.equipment = ar.ReadString();
    r.sampleLines = ReadList(ar);
    r.sample = ar.ReadString();
    r.otherLines = ReadList(ar);
    r.other = ar.ReadString();
    r.reportPath = ar.ReadString();
    r.fileType = ar.ReadString();
    r.frequencyUnit = ar.ReadString();
    r.settingsLabels = ReadList(ar);
    r.settingsValues = ReadList(ar);
    r.sampleLabels = ReadList(ar);
    r.sampleValues = ReadList(ar);
    *this = std::move(r);
}
