/*
 * Carries the calibration settings from a channel to a sheet and, after OK, back again.
 * ConfigureCal fills the sheet, hands it to the caller's show function and applies what returns;
 * the user standards page meanwhile decides which fields a model needs and reads a table file as
 * soon as one is chosen.
 */
#include "methods/probe/dialogs/ConfigureCal.h"

#include "methods/probe/channel/Probe.h"
#include "methods/probe/channel/ProbeModuleCommands.h"
#include "methods/probe/models/Calibration.h"
#include "platform/operator/Operator.h"
#include "platform/text/Printf.h"

namespace op = velloran::op;

namespace velloran::probe {

// The order is that of the refreshStd values, 0 to 3.
std::array<std::string, 4> RefreshStandardNames(bool builtIn) {
    return {"Air", "Short", "Water", builtIn ? "QuickCal" : "Vexa module"};
}

UserStdsPage::Layout UserStdsPage::LayoutOf(int k) const {
    Layout l;
    const auto i = static_cast<std::size_t>(k);
    switch (models[i]) {
    case kDebye:
        l.alpha = false;
        break;
    case kColeCole:
        break;
    case kColeDavidson:
        l.alphaCaption = "Beta";
        break;
    case kTable:
        l.parameters = false;
        l.alpha = false;
        l.file = true;
        break;
    default:
        break;
    }
    // With no standard attached the text is just "File: ".
    if (l.file)
        l.fileText = "File: " + (standards[i] ? standards[i]->m_strFile : std::string());
    return l;
}

void UserStdsPage::OnModelChange(int k, int model, const ChooseFile& choose) {
    const auto i = static_cast<std::size_t>(k);
    const int remembered = models[i];
    models[i] = model;
    if (model != kTable)
        return;
    std::string path;
    // The new model is already in place while the file is chosen and read, so each failure has to
    // put the old one back: Debye stays Debye when the choice is cancelled.
    if (!choose || !choose(path) || standards[i] == nullptr || !standards[i]->LoadTable(path, false))
        models[i] = remembered;
}

bool ConfigureCal(CProbe& probe, int& rememberedPage, const ShowConfigureCal& show) {
    ConfigureCalSheet sheet;
    sheet.caption = velloran::text::Sprintf("Calibration - Channel %d", probe.GetChannelNumber());
    CalTypeValues& c = sheet.calType;
    c.refreshStd = probe.m_nRefreshStd;
    c.calType = probe.m_nCalType;
    c.probeType = probe.m_nProbeType;
    c.waterTemp = probe.m_dWaterTemp;
    c.twin = {probe.m_nTwinUnits, probe.m_dTwinDiameter, probe.m_dTwinSpacing, probe.m_dTwinDepth,
              probe.m_dTwinLoad};
    c.builtIn = probe.IsModuleInternal();
    UserStdsPage& u = sheet.userStds;
    u.models = probe.m_nStdModel;
    u.alpha = probe.m_dStdAlpha;
    u.epsInf = probe.m_dStdEpsInf;
    u.epsS = probe.m_dStdEpsS;
    u.tau = probe.m_dStdTau;
    u.labels = probe.m_strStdLabel;
    // These point at the channel's own standards, so a table read on the page needs no copying
    // back after OK.
    for (std::size_t k = 0; k < 3; ++k)
        u.standards[k] = &probe.m_userStd[k];
    sheet.page = rememberedPage;
    if (!show || !show(sheet))
        return false;
    probe.Host().DocumentModified();
    probe.m_nStdModel = u.models;
    probe.m_dStdAlpha = u.alpha;
    probe.m_dStdEpsInf = u.epsInf;
    probe.m_dStdEpsS = u.epsS;
    probe.m_dStdTau = u.tau;
    probe.m_strStdLabel = u.labels;
    probe.m_nTwinUnits = c.twin.units;
    probe.m_dTwinDiameter = c.twin.diameter;
    probe.m_dTwinSpacing = c.twin.spacing;
    probe.m_dTwinDepth = c.twin.depth;
    probe.m_dTwinLoad = c.twin.load;
    // Only the module choice can be refused. If it is, the channel keeps its former refresh
    // standard while the other settings are still applied. The message depends on the last count:
    // two modules and a cancelled choice give "not selected", a count of zero "not found".
    if (probe.m_module.IsSelected() || c.refreshStd != kRefreshModule) {
        probe.m_nRefreshStd = c.refreshStd;
    } else if (SelectVexaModule(probe)) {
        probe.m_nRefreshStd = kRefreshModule;
    } else {
        op::Current().MessageBox(CVexaModule::ModuleCount() > 0 ? "An Vexa module was not selected."
                                                                : "An Vexa module was not found.",
                                 "Vexa Check", op::kOk | op::kIconExclamation);
    }
    probe.m_nCalType = c.calType;
    probe.SetProbeType(c.probeType);
    probe.m_dWaterTemp = c.waterTemp;
    // Comes after the probe type, twin lead values and water temperature are stored, so the load
    // finds the new settings in the channel.
    probe.LoadProbeCoefficients();
    rememberedPage = sheet.page;
    return true;
}

} // namespace velloran::probe
