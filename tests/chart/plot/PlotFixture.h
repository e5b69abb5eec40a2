#pragma once
// A chart model with its own registries and traces on containers of known values.

#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <memory>
#include <vector>

class PlotFixture {
public:
    CDataContainerMgr registry;
    CScreenTraceMgr screen;
    CScaleCouplingMgr global;

    // A data trace whose real parts are `re` at 1, 2, ... GHz, in the given format.
    std::unique_ptr<CNewTrace> Trace(const std::vector<double>& re, int format, int channel = 1,
                                     int type = 21) {
        CDataContainer* c = registry.Create();
        c->type = type;
        c->id = CMeasDataId(channel, 0);
        std::vector<double> f;
        std::vector<CComplex> z;
        for (std::size_t i = 0; i < re.size(); ++i) {
            f.push_back(1e9 * static_cast<double>(i + 1));
            z.emplace_back(re[i], 0.0);
        }
        c->SetFrequencies(f);
        if (type == 8) {
            c->SetData(CDataContainer::kPermittivityKey, z);
            c->SetData(CDataContainer::kPermeabilityKey, z);
        } else {
            c->SetData(static_cast<std::uint16_t>(type), z);
        }
        c->valid = true;
        c->AddRef();
        auto t = std::make_unique<CNewTrace>();
        t->SetDataKind(GetDataTypeFamily(type));
        t->SetType(CNewTrace::kTypeData);
        t->SetDataContainer(c);
        t->SetPlotFormat(format);
        return t;
    }
};
