/*
 * Starts libgsf once per process, turns GLib errors into strings and swaps GLib's process-wide log
 * settings for the life of a LibraryChecks object.
 */
#include "platform/compound/Library.h"

#include <gsf/gsf-utils.h>

namespace velloran::compound::detail {
namespace {

std::mutex& readMutex() {
    static std::mutex m;
    return m;
}

} // namespace

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

std::string takeError(GError* error, const char* fallback) {
    std::string text = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return text;
}

// Members initialise in declared order, so the mutex is held before either global setting changes,
// and it is released only after the destructor body has put both back.
LibraryChecks::LibraryChecks()
    : lock_(readMutex()),
      fatal_(g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK))),
      handler_(g_log_set_default_handler(&LibraryChecks::record, this)) {}

LibraryChecks::~LibraryChecks() {
    g_log_set_default_handler(handler_, nullptr);
    g_log_set_always_fatal(fatal_);
}

void LibraryChecks::record(const gchar*, GLogLevelFlags level, const gchar*, gpointer self) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_ERROR))
        static_cast<LibraryChecks*>(self)->failed_ = true;
}

} // namespace velloran::compound::detail
