#pragma once
// What the compound-file code shares about libgsf: its one initialisation, references to its
// objects, its errors and its checks while a file is read.

#include <glib-object.h>
#include <memory>
#include <mutex>
#include <string>

namespace velloran::compound::detail {

void initLibrary();

struct Unref {
    void operator()(void* object) const {
        if (object)
            g_object_unref(object);
    }
};
template <class T> using Ref = std::unique_ptr<T, Unref>;

// The error's text (fallback when there is none); frees it.
std::string takeError(GError* error, const char* fallback);

// libgsf meets damaged input with its internal checks (GLib criticals) and then returns an
// error value. While a file is read, such a check counts as damage: it is recorded instead of
// printed, and it is not fatal even where criticals are (G_DEBUG=fatal-criticals), since the
// bytes come from outside. Files are read on one thread at a time; hold one only around calls
// into the library, never across a question to the operator.
class LibraryChecks {
public:
    LibraryChecks();
    ~LibraryChecks();
    LibraryChecks(const LibraryChecks&) = delete;
    LibraryChecks& operator=(const LibraryChecks&) = delete;
    bool failed() const { return failed_; }

private:
    static void record(const gchar*, GLogLevelFlags level, const gchar*, gpointer self);
    std::lock_guard<std::mutex> lock_;
    GLogLevelFlags fatal_;
    GLogFunc handler_;
    bool failed_ = false;
};

} // namespace velloran::compound::detail
