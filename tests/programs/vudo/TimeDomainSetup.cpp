// vudo-time-domain-setup <setup file> <new setup file> <search start> <search stop> <gate span>:
// a setup file of vudo's whose active channel has the free-space calibration's time-domain
// values (in ns) the operator enters on the wizard's "Set time domain parameters" page, the
// gate's shape "Normal". The setup files are read and written by the application's own code
// without a window (as velloran-files does).

#include "app/document/TamrixDoc.h"
#include "tests/programs/vudo/HeadlessSetupDocument.h"

#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: vudo-time-domain-setup <setup file> <new setup file> <search start> "
                     "<search stop> <gate span>\n";
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    int status = 1;
    {
        vudotest::HeadlessSetupDocument setup("vudo-time-domain-setup");
        CTamrixDoc& doc = setup.doc;
        CLine* line = nullptr;
        if (!doc.OnOpenDocument(argv[1])) {
            std::cerr << "cannot open " << argv[1] << "\n";
        } else if ((line = doc.channels.GetActiveChannel()) == nullptr) {
            std::cerr << "no active channel\n";
        } else {
            CalibrationTerms& c = line->calibration;
            c.tdSearchStart = std::atof(argv[3]);
            c.tdSearchStop = std::atof(argv[4]);
            c.gateSpan = std::atof(argv[5]);
            c.gateShape = line->GateShapeFromText("Normal");
            status = doc.OnSaveDocument(argv[2]) ? 0 : 1;
        }
    }
    return status;
}
