/*
 * Page documents are merged into one package, which an office process turns into HTML that then
 * replaces the report. ConvertPagesToReport runs the whole sequence and calls MergePages once its
 * work folder is fresh. The merge takes the lowest-numbered page as its base and adds the body
 * content and pictures of the later ones. A step that fails sets the error text and ends the run.
 * The report path is written in the last step alone, after the process has exited with 0 and its
 * output has been found.
 */
#include "platform/docx/ReportConverter.h"

#include "platform/docx/DocxPackage.h"
#include "platform/file/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <pugixml.hpp>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velloran::docx {

namespace fs = std::filesystem;

namespace {
constexpr const char* kDocument = "word/document.xml";
constexpr const char* kRelations = "word/_rels/document.xml.rels";

// The page documents in page order: 0.docx, 1.docx, ...
std::vector<fs::path> PageFiles(const fs::path& folder) {
    // The number is kept beside the path so that sorting is numeric: 2.docx comes before 10.docx,
    // where sorting by name would put 10 first.
    std::vector<std::pair<long, fs::path>> pages;
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an empty range, which MergePages then
    // reports as having no pages.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& p = entry.path();
        const std::string stem = p.stem().string();
        // Only stems made wholly of digits count, which std::stol below relies on; cover.docx and
        // -1.docx are passed over.
        if (p.extension() == ".docx" && !stem.empty() &&
            std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            pages.emplace_back(std::stol(stem), p);
        }
    }
    std::sort(pages.begin(), pages.end());
    std::vector<fs::path> out;
    for (auto& page : pages) {
        out.push_back(std::move(page.second));
    }
    return out;
}

std::string ToText(const pugi::xml_document& doc) {
    std::ostringstream out;
    // Raw format adds no indentation or line breaks of its own to the document's content.
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// A file URL of an absolute path, every byte outside the unreserved set escaped.
std::string FileUrl(const fs::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, because a signed byte of 0x80 or more would give a negative index into hex.
    for (unsigned char c : fs::absolute(path).string()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // High half first, then low: a space is 0x20, so the digits are 2 and 0 and the URL
            // gets %20.
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
} // namespace

bool MergePages(const fs::path& pages, const fs::path& merged, std::string& error) {
    const std::vector<fs::path> files = PageFiles(pages);
    if (files.empty()) {
        error = "there are no report pages to merge";
        return false;
    }
    DocxPackage base;
    if (!base.Read(files.front(), error)) {
        return false;
    }
    pugi::xml_document document;
    pugi::xml_document relations;
    // Has comes before Part because Part creates a missing entry. The relations need no such test:
    // a missing part reads as an empty string, which does not parse, so the page is refused.
    if (!base.Has(kDocument) || !document.load_string(base.Part(kDocument).c_str()) ||
        !relations.load_string(base.Part(kRelations).c_str())) {
        error = files.front().string() + " is not a readable page";
        return false;
    }
    pugi::xml_node body = document.document_element().child("w:body");
    // Section properties stand last in the body, so everything added goes in before this node and
    // keeps its order.
    const pugi::xml_node sections = body.child("w:sectPr");
    for (std::size_t k = 1; k < files.size(); ++k) {
        DocxPackage page;
        pugi::xml_document pageDocument;
        pugi::xml_document pageRelations;
        if (!page.Read(files[k], error)) {
            return false;
        }
        if (!page.Has(kDocument) || !pageDocument.load_string(page.Part(kDocument).c_str()) ||
            !pageRelations.load_string(page.Part(kRelations).c_str())) {
            error = files[k].string() + " is not a readable page";
            return false;
        }
        // The page's pictures under names of their own in the merged document.
        const std::string prefix = "page" + std::to_string(k) + "-";
        for (pugi::xml_node rel : pageRelations.document_element().children("Relationship")) {
            const std::string target = rel.attribute("Target").value();
            // Relations to anything but pictures are not carried over; the base's own remain in
            // force.
            if (target.rfind("media/", 0) != 0) {
                continue;
            }
            // The 6 is the length of "media/". On page 2, media/image1.png becomes
            // media/page2-image1.png; targets are relative to word/, hence that prefix on the part
            // names below.
            const std::string renamed = "media/" + prefix + target.substr(6);
            base.Part("word/" + renamed) = page.Part("word/" + target);
            // The copy brings along the relation's other attributes, such as its type; only Id and
            // Target have to differ.
            pugi::xml_node copy = relations.document_element().append_copy(rel);
            copy.attribute("Id").set_value((prefix + rel.attribute("Id").value()).c_str());
            copy.attribute("Target").set_value(renamed.c_str());
        }
        // Pictures must follow their renamed relations: rId5 on page 2 becomes page2-rId5. Left as
        // it was, it would point at whatever the base calls rId5.
        for (pugi::xpath_node blip : pageDocument.select_nodes(".//a:blip")) {
            pugi::xml_attribute id = blip.node().attribute("r:embed");
            id.set_value((prefix + id.value()).c_str());
        }
        pugi::xml_node pageBreak = body.insert_child_before("w:p", sections);
        pageBreak.append_child("w:r").append_child("w:br").append_attribute("w:type") = "page";
        for (pugi::xml_node node : pageDocument.document_element().child("w:body").children()) {
            // The page's own closing section properties are left out, since a body may hold only
            // one such node.
            if (std::string(node.name()) != "w:sectPr") {
                body.insert_copy_before(node, sections);
            }
        }
    }
    // The parsed trees are separate from the package's strings; unless they are put back, Write
    // would save the first page's text unchanged.
    base.Part(kDocument) = ToText(document);
    base.Part(kRelations) = ToText(relations);
    return base.Write(merged, error);
}

bool ConvertPagesToReport(const fs::path& pages, const fs::path& report, std::string& error,
                          const ConverterOptions& options) {
    const fs::path work = pages / "convert";
    std::error_code ec;
    // Cleared first, as a report.html left by an earlier run would pass for this run's output
    // further down. PageFiles does not descend into subfolders, so nothing in here is taken for a
    // page.
    fs::remove_all(work, ec);
    fs::create_directories(work / "out", ec);
    if (ec) {
        error = "cannot make the folder " + work.string() + ": " + ec.message();
        return false;
    }
    const fs::path merged = work / "report.docx";
    if (!MergePages(pages, merged, error)) {
        return false;
    }
    // A profile of its own, so that a running office or a parallel report does not interfere.
    const std::string profile = "-env:UserInstallation=" + FileUrl(work / "profile");
    const std::string outdir = (work / "out").string();
    const std::string input = merged.string();
    // The arguments go to the program directly, without a shell, so spaces in paths need no
    // quoting.
    std::vector<std::string> args = {
        options.office, "--headless",   "--norestore",
        profile,        "--convert-to", "html:HTML (StarWriter):EmbedImages",
        "--outdir",     outdir,         input};
    // These pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn; the list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (work / "office.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Order matters: output 1 already leads to the log here, so errors on 2 join it there.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, options.office.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        error = "cannot start " + options.office + ": " + std::strerror(spawned);
        return false;
    }
    int status = 0;
    // A steady clock, so that setting the system time neither shortens nor extends the limit.
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    while (true) {
        // WNOHANG returns 0 while the program still runs, which leads to the deadline test and the
        // 50 ms sleep; 300 seconds allow about 6000 rounds.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            error = "lost the office program: " + std::string(std::strerror(errno));
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed process is still waited for, or it would remain as a zombie.
            waitpid(pid, &status, 0);
            error = options.office + " did not finish the report in time";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // An exit code exists only after a normal exit; death by a signal is reported as status -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = options.office + " failed to convert the report (status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return false;
    }
    const fs::path produced = work / "out" / "report.html";
    // Exit code 0 alone does not prove that a file was written. The name follows from the input,
    // report.docx.
    if (!fs::exists(produced, ec)) {
        error = options.office + " wrote no report";
        return false;
    }
    const file::WriteResult written = file::writeFileAtomically(report, ReadFile(produced));
    if (!written.ok()) {
        error = "cannot save the report as " + report.string() + ": " + written.what;
        return false;
    }
    return true;
}

} // namespace velloran::docx
