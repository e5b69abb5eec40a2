#pragma once
// The calibration module chosen for one probe channel. Held in memory only, never saved.

#include <string>

class CVexaModule {
public:
    int m_nSelected = -1;    // index among the modules the library counts; -1 none
    std::string m_strModule; // "Model: %s, S/N %s" of the chosen module
    bool m_bBuiltIn = false; // the analyzer has a module built in
};
