#pragma once
// What names one method application: its title, document template, automation class and
// interface, the dispatch identifiers a second start calls, its default setup file and the
// version text its setup files carry. Each application gives its own; the frame reads them.

#include <string>

namespace frame {

struct FrameIdentity {
    const char* appTitle;    // profile section, About and splash line, the launcher's variable
    const char* docTemplate; // names, file filter and extension, ProgIDs (DocTemplate form)
    const char* clsid;       // the document class; owning its bus name is the single instance
    const char* progId;      // the dispatch interface's name on the bus
    const char* dispatchIid;
    int showDispId;               // what a second start calls on the running instance
    int openSetupFileDispId;      // and with its file
    const char* defaultSetupFile; // below the documents folder's "Data and Setup"
    const char* versionText;      // written into the setup file's document record
};

// The main window's title: "Corvane Velloran (<application title>)".
std::string FrameTitle(const FrameIdentity& identity);

} // namespace frame
