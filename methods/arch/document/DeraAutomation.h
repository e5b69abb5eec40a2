#pragma once
// The arch document's automation interface "Dera.Document": OpenSetupFile (1) and Show (2),
// each answering a long, 0 for success and 1 for failure. Qt-free: a transport (the session
// bus) delivers the calls on the UI thread.

#include "platform/automation/core/Dispatch.h"

class CArchDoc;

class DeraAutomation : public velloran::automation::Dispatch {
public:
    explicit DeraAutomation(CArchDoc& document) : doc_(document) {}
    const std::vector<velloran::automation::Method>& Methods() const override;
    std::int32_t Invoke(int dispId, std::vector<velloran::automation::Value>& args,
                        std::int32_t& result) override;

private:
    CArchDoc& doc_;
};
