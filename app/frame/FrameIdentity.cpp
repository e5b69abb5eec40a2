/*
 * Joins the company and suite names with the application's title in parentheses to form the
 * main-window title.
 */
#include "app/frame/FrameIdentity.h"

#include "platform/registry/InstrumentKey.h"

namespace frame {

std::string FrameTitle(const FrameIdentity& identity) {
    return std::string(velloran::registry::kCompanyName) + " " +
           std::string(velloran::registry::kSuiteName) + " (" + identity.appTitle + ")";
}

} // namespace frame
