/*
 * Writes the report options to an archive and reads them back in the same function. The values
 * carry no names in the record, so the storing and loading halves must list the same fields in the
 * same order.
 */
#include "chart/report/ReportSettings.h"

#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"

#include <utility>

void CReportSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(2);
        for (const std::string* t :
             {&title, &company, &user, &address1, &address2, &address3, &phone}) {
            ar.WriteString(*t);
        }
        for (std::int32_t v : {commonComments, organisation, columnEpsReal, columnEpsImag,
                               columnMuReal, columnMuImag}) {
            ar.WriteInt32(v);
        }
        ar.WriteString(logo);
        return;
    }
    const std::int32_t schema = ar.ReadInt32();
    if (schema != 1 && schema != 2) {
        CArchiveException::ThrowBadSchema(schema);
    }
    // Read whole before anything changes: a record cut short keeps the settings.
    CReportSettings read = *this;
    for (std::string* t : {&read.title, &read.company, &read.user, &read.address1, &read.address2,
                           &read.address3, &read.phone}) {
        *t = ar.ReadString();
    }
    for (std::int32_t* v : {&read.commonComments, &read.organisation, &read.columnEpsReal,
                            &read.columnEpsImag, &read.columnMuReal, &read.columnMuImag}) {
        *v = ar.ReadInt32();
    }
    // A schema 1 record ends before the logo, and reading on would eat into whatever follows it in
    // the archive. The copy already holds the present logo, so skipping the read keeps it.
    if (schema == 2) {
        read.logo = ar.ReadString();
    }
    *this = std::move(read);
}
