/*
 * Holds a zip package in memory as a map from part name to bytes. Read unpacks every entry into
 * the map, callers look up or change parts there, and Write packs the map into a new zip built in
 * a memory buffer before handing the finished bytes to the file writer. Both return false with a
 * reason in error.
 */
#include "platform/docx/DocxPackage.h"

#include "platform/file/AtomicFile.h"

#include <cstdio>
#include <memory>
#include <vector>
#include <zip.h>

namespace velloran::docx {

namespace {
// 256u << 20 is 268435456 bytes.
constexpr zip_uint64_t kLargestPart = 256u << 20; // no part of a report comes near this

std::string ZipError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The message belongs to the error object, so it is copied before zip_error_fini releases it.
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}
} // namespace

bool DocxPackage::Read(const std::filesystem::path& path, std::string& error) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (za == nullptr) {
        error = "cannot open " + path.string() + " as a document: " + ZipError(code);
        return false;
    }
    // From here each return closes the archive; zip_discard does so without writing anything back.
    std::unique_ptr<zip_t, decltype(&zip_discard)> hold(za, zip_discard);
    // Parts are collected aside and moved in at the end, so a failed read leaves the earlier
    // contents in place.
    std::map<std::string, std::string> parts;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The size counts only when its valid flag is set, and it is held to the limit before it
        // decides an allocation.
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            (st.valid & ZIP_STAT_SIZE) == 0 || st.size > kLargestPart) {
            error = "a part of " + path.string() + " cannot be read";
            return false;
        }
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        if (f == nullptr) {
            error = "a part of " + path.string() + " cannot be read";
            return false;
        }
        const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
            error = "a part of " + path.string() + " is damaged";
            return false;
        }
        // If two entries share a name, the later one wins.
        parts[st.name] = std::move(bytes);
    }
    parts_ = std::move(parts);
    return true;
}

bool DocxPackage::Write(const std::filesystem::path& path, std::string& error) const {
    // The zip is made in memory, then written as one file.
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (memory == nullptr) {
        error = "cannot make a document in memory";
        zip_error_fini(&ze);
        return false;
    }
    // zip_close gives up the archive's reference to the buffer. This extra one keeps the buffer
    // alive, so that the finished zip can be read back from it.
    zip_source_keep(memory);
    zip_t* za = zip_open_from_source(memory, ZIP_TRUNCATE, &ze);
    zip_error_fini(&ze);
    if (za == nullptr) {
        zip_source_free(memory);
        error = "cannot make a document in memory";
        return false;
    }
    // The content types come first, as readers of the format expect.
    std::vector<const std::pair<const std::string, std::string>*> order;
    for (const auto& part : parts_) {
        if (part.first == "[Content_Types].xml") {
            order.insert(order.begin(), &part);
        } else {
            order.push_back(&part);
        }
    }
    for (const auto* part : order) {
        // The last argument 0 leaves the bytes owned by parts_; libzip reads them as late as
        // zip_close, so the map must not change before then.
        zip_source_t* s = zip_source_buffer(za, part->second.data(), part->second.size(), 0);
        if (s == nullptr || zip_file_add(za, part->first.c_str(), s, ZIP_FL_OVERWRITE) < 0) {
            // A source passes to the archive only when zip_file_add succeeds; after a failure it
            // is still ours to free.
            if (s != nullptr) {
                zip_source_free(s);
            }
            zip_discard(za);
            zip_source_free(memory);
            error = "cannot add " + part->first + " to the document";
            return false;
        }
    }
    if (zip_close(za) != 0) {
        // A failed zip_close leaves the archive open, so it has to be discarded separately.
        zip_discard(za);
        zip_source_free(memory);
        error = "cannot finish the document";
        return false;
    }
    std::string bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(memory, &st) == 0 && zip_source_open(memory) == 0) {
        bytes.resize(st.size);
        const zip_int64_t got = zip_source_read(memory, bytes.data(), st.size);
        zip_source_close(memory);
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
            bytes.clear();
        }
    }
    zip_source_free(memory);
    // A failed stat, a failed open and a short read all leave bytes empty, so this one test covers
    // them.
    if (bytes.empty()) {
        error = "cannot finish the document";
        return false;
    }
    const file::WriteResult written = file::writeFileAtomically(path, bytes);
    if (!written.ok()) {
        error = "cannot save " + path.string() + ": " + written.what;
        return false;
    }
    return true;
}

} // namespace velloran::docx
