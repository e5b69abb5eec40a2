/*
 * Edits a document template in place as two XML trees, the main document part and its
 * relationships. CreateFromTemplate copies a template to a new path and needs nothing open;
 * OpenDocument loads a package into open_, and the field and table calls then change the trees
 * held there. Nothing reaches the disk until CloseDocument takes out what was left unfilled, turns
 * both trees back into parts and writes the package. Rows can be added only to the table last
 * named to BeginTable.
 */
#include "platform/docx/DocumentFiller.h"

#include <pugixml.hpp>
#include <sstream>
#include <system_error>

namespace velloran::docx {

namespace {
constexpr const char* kDocument = "word/document.xml";
constexpr const char* kRelations = "word/_rels/document.xml.rels";
constexpr const char* kImageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
// A picture of a chart, 6 inches wide in the charts' 1366 x 768 proportions (EMU).
constexpr long kPictureWidth = 5486400;
constexpr long kPictureHeight = 3084300;

std::string Placeholder(const std::string& name) {
    return "{{" + name + "}}";
}

bool ParseXml(pugi::xml_document& doc, const std::string& text) {
    // parse_ws_pcdata keeps text that is only white space. The default parse drops it, and a w:t
    // holding a single space between two words would come back empty.
    return doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
}

std::string ToText(const pugi::xml_document& doc) {
    std::ostringstream out;
    // Raw format adds no indentation or line breaks of its own to the saved part.
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// Every w:t element under node.
std::vector<pugi::xml_node> TextNodes(pugi::xml_node node) {
    // The matches are gathered before a caller edits the tree, so a w:t inserted during its loop
    // is not visited in that pass. pugixml does not resolve namespaces: the prefix must literally
    // be w.
    std::vector<pugi::xml_node> nodes;
    for (pugi::xpath_node t : node.select_nodes(".//w:t")) {
        nodes.push_back(t.node());
    }
    return nodes;
}
} // namespace

// State of the one document being edited, from OpenDocument to CloseDocument. The table member
// holds the name given to BeginTable, and pictures counts the images placed, which gives each its
// number.
struct DocumentFiller::Open {
    std::filesystem::path path;
    DocxPackage package;
    pugi::xml_document document;
    pugi::xml_document relations;
    std::set<std::string> filled;
    std::string table;
    int pictures = 0;
};

DocumentFiller::DocumentFiller() = default;
DocumentFiller::~DocumentFiller() = default;

// The result is false in every case, so callers can return it directly or chain it after a failed
// write. Successful calls do not clear the text, so it means something only after a false answer.
bool DocumentFiller::Fail(std::string why) {
    error_ = std::move(why);
    return false;
}

bool DocumentFiller::CreateFromTemplate(const std::filesystem::path& templatePath,
                                        const std::filesystem::path& documentPath) {
    DocxPackage package;
    std::string why;
    if (!package.Read(templatePath, why) || !package.Has(kDocument)) {
        // Read explains its own failures, so an empty reason here means the package was read but
        // has no main document part.
        return Fail(why.empty() ? templatePath.string() + " is not a document template" : why);
    }
    return package.Write(documentPath, why) || Fail(why);
}

bool DocumentFiller::OpenDocument(const std::filesystem::path& documentPath) {
    // The document is built aside and moved into open_ only when all of it has loaded; a failed
    // open leaves an already open document as it was.
    auto open = std::make_unique<Open>();
    std::string why;
    if (!open->package.Read(documentPath, why)) {
        return Fail(why);
    }
    if (!open->package.Has(kDocument) || !ParseXml(open->document, open->package.Part(kDocument))) {
        return Fail(documentPath.string() + " has no readable document part");
    }
    // A package without a relationships part gets an empty one, so that SetImageField has a root
    // element to append to.
    if (!open->package.Has(kRelations)) {
        open->package.Part(kRelations) =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
    }
    if (!ParseXml(open->relations, open->package.Part(kRelations))) {
        return Fail(documentPath.string() + " has damaged relationships");
    }
    open->path = documentPath;
    open_ = std::move(open);
    return true;
}

bool DocumentFiller::SetTextField(const std::string& name, const std::string& text) {
    if (!open_) {
        return Fail("no document is open");
    }
    const std::string key = Placeholder(name);
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // A trailing line feed adds no empty last line: "a\n" gives just "a", while "a\n\nb" gives
    // "a", "" and "b". Empty text still gives one empty line, so lines.front() below is valid.
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size() || lines.empty()) {
                lines.push_back(text.substr(start));
            }
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (pugi::xml_node t : TextNodes(open_->document)) {
        std::string value = t.text().get();
        // A placeholder is found only when it stands whole inside one w:t; one that is split over
        // several runs does not match.
        const auto at = value.find(key);
        if (at == std::string::npos) {
            continue;
        }
        const std::string before = value.substr(0, at);
        const std::string after = value.substr(at + key.size());
        // Text before the field stays with the first line and text after it goes to the last.
        // "Name: {{n}}." filled with "A\nB" becomes "Name: A", a w:br, then "B.".
        t.text().set((before + lines.front() + (lines.size() == 1 ? after : "")).c_str());
        pugi::xml_node run = t.parent();
        pugi::xml_node last = t;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            last = run.insert_child_after("w:br", last);
            pugi::xml_node next = run.insert_child_after("w:t", last);
            // Without this attribute a word processor may drop spaces at either end of the line.
            next.append_attribute("xml:space") = "preserve";
            next.text().set((lines[i] + (i + 1 == lines.size() ? after : "")).c_str());
            last = next;
        }
    }
    open_->filled.insert(name);
    return true;
}

bool DocumentFiller::SetImageField(const std::string& name, const std::vector<std::uint8_t>& jpeg) {
    if (!open_) {
        return Fail("no document is open");
    }
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        return Fail("the picture for " + name + " is not a JPEG file");
    }
    const std::string key = Placeholder(name);
    for (pugi::xml_node t : TextNodes(open_->document)) {
        if (std::string(t.text().get()).find(key) == std::string::npos) {
            continue;
        }
        // One number ties the pieces together: the second picture gets the relationship
        // rIdPicture2, the part word/media/picture2.jpeg and the drawing id 2.
        const int n = ++open_->pictures;
        const std::string id = "rIdPicture" + std::to_string(n);
        const std::string file = "picture" + std::to_string(n) + ".jpeg";
        open_->package.Part("word/media/" + file).assign(jpeg.begin(), jpeg.end());
        pugi::xml_node rel = open_->relations.document_element().append_child("Relationship");
        rel.append_attribute("Id") = id.c_str();
        rel.append_attribute("Type") = kImageType;
        // The target is relative to the folder of the document part, hence no leading "word/" as
        // in the part's name above.
        rel.append_attribute("Target") = ("media/" + file).c_str();

        pugi::xml_node run = t.parent();
        // Only the run holding the placeholder is replaced, along with any other text in that run;
        // the paragraph and its other runs stay.
        pugi::xml_node paragraph = run.parent();
        std::ostringstream xml;
        xml << "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
            << "<wp:extent cx=\"" << kPictureWidth << "\" cy=\"" << kPictureHeight << "\"/>"
            << "<wp:docPr id=\"" << n << "\" name=\"" << name << "\"/>"
            << "<a:graphic><a:graphicData "
               "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
            << "<pic:nvPicPr><pic:cNvPr id=\"" << n << "\" name=\"" << file
            << "\"/><pic:cNvPicPr/></pic:nvPicPr>"
            << "<pic:blipFill><a:blip r:embed=\"" << id
            << "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
            << "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" << kPictureWidth
            << "\" cy=\"" << kPictureHeight
            << "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
            << "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
        pugi::xml_document fragment;
        const std::string text = xml.str();
        // The fragment's prefixes are the document's; bound here only for the parse.
        const std::string wrapped =
            "<x xmlns:w=\"w\" xmlns:wp=\"wp\" xmlns:a=\"a\" xmlns:pic=\"pic\" xmlns:r=\"r\">" +
            text + "</x>";
        if (!fragment.load_string(wrapped.c_str())) {
            return Fail("cannot place the picture " + name);
        }
        // The two first_child steps pass the wrapping x element to reach the w:r. It is copied
        // because the fragment owns its nodes and ends with this block, and it is inserted before
        // the old run goes because that run marks the place.
        paragraph.insert_copy_after(fragment.first_child().first_child(), run);
        paragraph.remove_child(run);
        open_->filled.insert(name);
        return true;
    }
    open_->filled.insert(name);
    return true; // the template has no place for it
}

bool DocumentFiller::BeginTable(const std::string& name) {
    if (!open_) {
        return Fail("no document is open");
    }
    // The name stands between single quotes in the XPath text, so a name containing one would end
    // the literal early; such a name is refused before the query runs.
    const std::string query = ".//w:tbl[w:tblPr/w:tblCaption[@w:val='" + name + "']]";
    if (name.find('\'') != std::string::npos ||
        !open_->document.select_node(query.c_str()).node()) {
        return Fail("the document has no table " + name);
    }
    open_->table = name;
    return true;
}

bool DocumentFiller::AddTableRow(const std::string& name, const std::string& row, int separator) {
    if (!open_ || open_->table != name) {
        return Fail("the table " + name + " was not begun");
    }
    const std::string query = ".//w:tbl[w:tblPr/w:tblCaption[@w:val='" + name + "']]";
    // The table is looked up again for each row, since only its name is kept between calls.
    pugi::xml_node table = open_->document.select_node(query.c_str()).node();
    pugi::xml_node tr = table.append_child("w:tr");
    std::string::size_type start = 0;
    const char sep = static_cast<char>(separator);
    // Each pass makes one cell, the last pass being the one that finds no separator. "a;;b" split
    // at ';' gives three cells with the middle one empty, and an empty row still gives one cell.
    while (true) {
        const auto end = row.find(sep, start);
        pugi::xml_node r = tr.append_child("w:tc").append_child("w:p").append_child("w:r");
        pugi::xml_node t = r.append_child("w:t");
        t.append_attribute("xml:space") = "preserve";
        t.text().set(row.substr(start, end == std::string::npos ? end : end - start).c_str());
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

bool DocumentFiller::EndTable(const std::string& name) {
    if (!open_ || open_->table != name) {
        return Fail("the table " + name + " was not begun");
    }
    open_->table.clear();
    return true;
}

bool DocumentFiller::CloseDocument() {
    if (!open_) {
        return Fail("no document is open");
    }
    // What was never filled goes: a table row or paragraph that holds an unfilled field.
    std::vector<pugi::xml_node> remove;
    for (pugi::xml_node t : TextNodes(open_->document)) {
        const std::string value = t.text().get();
        const auto at = value.find("{{");
        // The search for the closing braces starts at the opening ones, so a stray "}}" earlier in
        // the text is not taken for their end.
        const auto end = value.find("}}", at == std::string::npos ? 0 : at);
        if (at == std::string::npos || end == std::string::npos) {
            continue;
        }
        pugi::xml_node holder = t.parent();
        while (holder && std::string(holder.name()) != "w:tr" &&
               std::string(holder.name()) != "w:p") {
            holder = holder.parent();
        }
        // The climb above stops at the nearest paragraph or row, which for text in a cell is its
        // paragraph; this one goes on to the enclosing row, and ends on a null node when the text
        // is in no table.
        pugi::xml_node row = holder;
        while (row && std::string(row.name()) != "w:tr") {
            row = row.parent();
        }
        // Rows marked as table headers are kept, and only the placeholder is cut from their text.
        if (row && !row.child("w:trPr").child("w:tblHeader")) {
            remove.push_back(row); // a settings row of a value not given
        } else if (holder) {
            // "Total {{x}} kg" becomes "Total  kg", with both spaces kept.
            t.text().set((value.substr(0, at) + value.substr(end + 2)).c_str());
            // In a header row even an emptied paragraph stays, because a table cell must hold at
            // least one.
            if (std::string(holder.name()) == "w:p" && std::string(t.text().get()).empty() &&
                !row) {
                remove.push_back(holder);
            }
        }
    }
    for (pugi::xml_node node : remove) {
        if (node.parent()) {
            node.parent().remove_child(node);
        }
    }
    // Only these two parts are rebuilt from trees; the others are written with the bytes that were
    // read or added.
    open_->package.Part(kDocument) = ToText(open_->document);
    open_->package.Part("word/_rels/document.xml.rels") = ToText(open_->relations);
    std::string why;
    const bool ok = open_->package.Write(open_->path, why);
    // The document is closed even when the write failed, so its edits are gone and a second call
    // answers that none is open.
    open_.reset();
    return ok || Fail(why);
}

} // namespace velloran::docx
