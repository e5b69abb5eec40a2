#pragma once
// Which setting of the channel's groups each page field shows: one entry per field, read
// both when the pages are built from the groups and when they are collected back, so a field
// that is shown is also taken. Flags shown as check boxes convert to 0/1 on the way back.
//
// Fields whose rule is more than a copy (the ports, 1-based in the channel, the gate's
// shape and on flag, what the analyzer offers) are handled by the sheet itself.

#include "setup/line/sheet/CorrectionPages.h"
#include "setup/line/sheet/HolderPages.h"
#include "setup/line/sheet/LineSetupSettings.h"
#include "setup/line/sheet/ModelPage.h"
#include "setup/line/sheet/SweepPage.h"

#include <span>

template <class Page> struct FieldLink {
    void (*show)(Page& page, const LineSetupSettings& groups);
    // Writes the page's value into its group; true when the group's value changed.
    bool (*take)(const Page& page, LineSetupSettings& groups);
};

// The sweep page: the sweep without the ports.
std::span<const FieldLink<CSetup>> SweepLinks();
// What the three holder pages share; the page of the model is the one taken.
std::span<const FieldLink<HolderPageBase>> HolderLinks();
// The rest of the general holder page: distance, the port sections and their corrections.
std::span<const FieldLink<CHolder1>> PortSectionLinks();
// The stack page's known layers.
std::span<const FieldLink<StackValues>> StackLinks();
std::span<const FieldLink<CModel>> ModelLinks();
std::span<const FieldLink<CCoaxCorrection>> CoaxLinks();
std::span<const FieldLink<CWaveGuideCorr>> WaveguideLinks();
// The gate's centre and span.
std::span<const FieldLink<CGatingPropertyPage>> GateLinks();

template <class Page>
void ShowLinks(std::span<const FieldLink<Page>> links, Page& page,
               const LineSetupSettings& groups) {
    for (const FieldLink<Page>& link : links) {
        link.show(page, groups);
    }
}

// True when any group value changed.
template <class Page>
bool TakeLinks(std::span<const FieldLink<Page>> links, const Page& page,
               LineSetupSettings& groups) {
    bool changed = false;
    for (const FieldLink<Page>& link : links) {
        changed = link.take(page, groups) || changed;
    }
    return changed;
}
