// vudo-setup-sets <setup file>: the data sets a setup file of vudo's keeps for the Measurements
// window, one line each: "kind type points finite filled": the points, those whose value is
// finite and known (an unknown value is stored as -1e6), and of these the ones not zero. Read by
// the application's own code without a window, as vudo-limit-setup does.

#include "app/document/TamrixDoc.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "tests/programs/vudo/HeadlessSetupDocument.h"

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vudo-setup-sets <setup file>\n";
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    int status = 1;
    {
        vudotest::HeadlessSetupDocument setup("vudo-setup-sets");
        CTamrixDoc& doc = setup.doc;
        if (!doc.OnOpenDocument(argv[1])) {
            std::cerr << "cannot open " << argv[1] << "\n";
        } else {
            for (const CDataContainer* c : GetActiveMeasMgr()->GetList()) {
                const auto* values = c->GetData(static_cast<std::uint16_t>(c->type));
                int finite = 0, filled = 0;
                if (values != nullptr) {
                    for (const CComplex& v : *values) {
                        if (std::isfinite(v.re) && std::isfinite(v.im) && v.re > -1e5) {
                            ++finite;
                            filled += v.re != 0.0 || v.im != 0.0 ? 1 : 0;
                        }
                    }
                }
                std::cout << c->id.kind << " " << c->type << " " << c->GetFrequencies().size()
                          << " " << finite << " " << filled << "\n";
            }
            status = 0;
        }
    }
    return status;
}
