/*
 * Carries setup archives between disk and CArchive and tells the operator how a load or save
 * ended. On a save, WriteSetupFile chains the caller's CArchive through ChunkedStream into the
 * compound writer, whose output TemporarySink puts into the temporary file until commit replaces
 * the target. On a load, ReadWholeStream and ArchiveBytes supply the archive's bytes.
 * RefuseSetupHeader and LoadViewSection end a refused load with badIndex, a cause on which
 * ReportLoadError stays silent, so the operator does not get a second message.
 */
#include "app/setupfile/SetupEnvelope.h"

#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/archive/ArchiveStream.h"
#include "platform/file/AtomicFile.h"
#include "platform/file/AtomicWriter.h"
#include "platform/operator/Operator.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ios>
#include <istream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace setupfile {
namespace {

namespace op = velloran::op;

// Archive bytes handed on in pieces of about a megabyte; the small values gathered, a large
// block (an array) passed on as it is rather than copied into the piece.
class ChunkedStream final : public velloran::ArchiveStream {
public:
    explicit ChunkedStream(const velloran::compound::StreamWrite& write) : write_(write) {
        buffer_.reserve(kChunk);
    }
    // A store-only stream: an archive that tries to load through it gets the exception instead of
    // made-up bytes.
    std::size_t Read(void*, std::size_t) override {
        throw CArchiveException(CArchiveException::writeOnly);
    }
    void Write(const void* data, std::size_t size) override {
        // The gathered bytes go out before the new ones, which keeps the archive's order. With
        // 1,000,000 bytes gathered, a write of 50,000 would pass 1,048,576, so the piece is
        // flushed and the 50,000 start the next one. A write of 70,000 is over the 65,536 limit:
        // the piece is flushed and the block follows it directly, never entering the buffer.
        if (size >= kLargeBlock || buffer_.size() + size > kChunk) {
            Flush();
            if (size >= kLargeBlock) {
                write_(data, size);
                return;
            }
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
    }
    void Flush() override {
        if (!buffer_.empty())
            write_(buffer_.data(), buffer_.size());
        // Clearing keeps the vector's capacity, so the megabyte reserved in the constructor serves
        // every later piece.
        buffer_.clear();
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    static constexpr std::size_t kLargeBlock = std::size_t{1} << 16;
    // A reference, not a copy: the callback must outlive the stream, which is why the stream is
    // built inside the callback's own scope in WriteSetupFile.
    const velloran::compound::StreamWrite& write_;
    std::vector<std::uint8_t> buffer_;
};

// The compound writer's output, written into the file's temporary as it is made.
class TemporarySink final : public velloran::compound::FileSink {
public:
    explicit TemporarySink(velloran::file::AtomicWriter& file) : file_(file) {}
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size) override {
        return file_.writeAt(offset, data, size);
    }

private:
    velloran::file::AtomicWriter& file_;
};

} // namespace

std::string ReadWholeStream(std::istream& in) {
    std::string bytes;
    try {
        // These iterators read the stream's buffer directly, so a read error can surface as an
        // exception from the buffer without the stream's state showing it. The catch below turns
        // it into a message with the system's cause.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // The stream's own text ("basic_filebuf::underflow error") says nothing of the file.
        throw std::runtime_error(std::string("it cannot be read (") + std::strerror(errno) +
                                 ")");
    }
    if (in.bad())
        throw CArchiveException(CArchiveException::genericException, "", "cannot read the file");
    return bytes;
}

// The result is a view, not a copy: it points into file or into what keep holds, so both must stay
// alive and unchanged for as long as it is read.
std::string_view ArchiveBytes(std::string_view file, velloran::compound::StreamView& keep) {
    if (!velloran::compound::isCompoundFile(file))
        return file;
    keep = velloran::compound::viewRootStream(file, kContentsStream);
    if (!keep.bytes)
        throw CArchiveException(CArchiveException::genericException, "", keep.error);
    return *keep.bytes;
}

// An exception from write while the file itself is still ok returns before commit, with the path
// and the exception's text. If the file has failed, the exception is dropped and commit is called
// for its result, which names the cause.
std::string WriteSetupFile(const std::string& path, const std::function<void(CArchive&)>& write) {
    // The compound file goes into the temporary as it is made: no whole-file buffer.
    velloran::file::AtomicWriter file(path);
    try {
        if (file.ok()) {
            TemporarySink sink(file);
            velloran::compound::writeSingleStream(
                kContentsStream,
                [&](const velloran::compound::StreamWrite& out) {
                    ChunkedStream stream(out);
                    CArchive ar(stream, CArchive::store);
                    write(ar);
                    ar.Flush();
                    // The order matters: the archive first hands its last bytes to the stream,
                    // then the stream hands its last piece to the compound writer. ChunkedStream
                    // does not flush when destroyed, so without this call the end of the archive
                    // would be lost.
                    stream.Flush();
                },
                sink);
        }
    } catch (const std::exception& e) {
        // A write the file refused is told by its cause, not by what it ended.
        if (file.ok())
            return path + ": " + e.what();
    }
    const velloran::file::WriteResult written = file.commit();
    // A result that is not ok but reports the file as replaced still counts as written: the new
    // file is already in place.
    if (written.ok() || written.replaced)
        return {};
    return velloran::file::describeFailure(path, written);
}

void RefuseSetupHeader(bool newer, bool report) {
    if (report)
        op::Current().MessageBox(newer ? kNewerMessage : kNotSetupMessage, kReadingCaption,
                                 op::kOk | op::kIconExclamation);
    throw CArchiveException(CArchiveException::badIndex, "");
}

void ConfirmSetupInstrument(const std::string& current, const std::string& fromFile, bool ask,
                            unsigned boxFlags) {
    // A substring test, so the current text may stand anywhere in the file's: "A12" accepts "Unit
    // A12 rev 3". With ask false, a file from any instrument is accepted without a question.
    if (!ask || fromFile.find(current) != std::string::npos)
        return;
    const int answer = op::Current().MessageBox(
        "This setup file was not created by the currently selected instrument, '" + current +
            "'. It was created by '" + fromFile + "'.",
        kReadingCaption, boxFlags);
    // Only Cancel ends the load; any other answer accepts the file.
    if (answer == op::kAnswerCancel)
        throw CArchiveException(CArchiveException::badSchema, "");
}

void ReportSaveFailure(const std::string& why, const char* caption) {
    // One message: the file the operator chose and why it could not be written.
    op::Current().MessageBox("Failed to save document.\n\n" + why, caption,
                             op::kOk | op::kIconExclamation);
}

std::string CutFileMessage(const std::string& file) {
    return "The setup file '" + file +
           "' ends before its last record: it is incomplete and was not opened.";
}

// Rethrows the stored exception to sort it by type. error must hold one, since rethrowing a null
// exception_ptr is undefined.
void ReportLoadError(std::exception_ptr error, const char* caption, bool showSchemaMessage,
                     const std::string& file) {
    const auto tell = [caption](const std::string& text) {
        op::Current().MessageBox(text, caption, op::kOk | op::kIconExclamation);
    };
    try {
        std::rethrow_exception(error);
    } catch (const CArchiveException& e) {
        if (e.GetCause() == CArchiveException::badIndex)
            return; // the header check has told the operator
        // Returns whether or not a message was shown, so a schema error never falls through to the
        // "Unexpected file format" texts.
        if (e.GetCause() == CArchiveException::badSchema) {
            // The file's name follows, so that a refusal over the bus says which file it was.
            if (e.GetFileName() == CArchiveException::kArchiveName && showSchemaMessage)
                tell(std::string("Current file is not fully compatible with the software. It's "
                                 "not serialized properly.") +
                     (file.empty() ? "" : "\n\nThe setup file '" + file + "' was not opened."));
            return;
        }
        if (file.empty())
            tell("Unexpected file format.");
        else if (e.GetCause() == CArchiveException::endOfFile)
            tell("Unexpected file format.\n\n" + CutFileMessage(file));
        else
            tell("Unexpected file format.\n\nThe setup file '" + file + "' could not be read (" +
                 e.what() + ") and was not opened.");
    } catch (const std::exception& e) {
        tell(std::string("Failed to open document.\n\n") + (file.empty() ? "" : file + ": ") +
             e.what());
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to quote, so the file's
        // name is all that can be added.
        tell(file.empty() ? std::string("Failed to open document.")
                          : "Failed to open document.\n\n" + file);
    }
}

void LoadViewSection(const std::function<void(CArchive&)>& serialize,
                     const std::function<void()>& reset, std::string_view section,
                     const std::string& file, bool report) {
    std::vector<std::uint8_t> kept;
    {
        // The same serialize stores the present state and later loads it back, so both sides agree
        // on the layout. This happens before section is touched: if storing throws, the view has
        // not begun to load.
        CArchive out(kept);
        serialize(out);
        out.Flush();
    }
    std::string why;
    bool cut = false;
    try {
        CArchive in(section.data(), section.size());
        serialize(in);
        return;
    } catch (const CArchiveException& e) {
        cut = e.GetCause() == CArchiveException::endOfFile;
        why = e.what();
    } catch (const std::exception& e) {
        why = e.what();
    }
    // A section that fails halfway may already have changed part of the view, so the kept state is
    // loaded over it.
    try {
        CArchive back(kept.data(), kept.size());
        serialize(back);
    } catch (const std::exception&) {
        reset();
    }
    if (report)
        op::Current().MessageBox(cut ? CutFileMessage(file)
                                     : "The charts of the setup file '" + file +
                                           "' could not be read (" + why +
                                           "): the file was not opened.",
                                 kReadingCaption, op::kOk | op::kIconExclamation);
    // Thrown with or without a message, so the caller's load ends here even after the view was put
    // back successfully.
    throw CArchiveException(CArchiveException::badIndex, "");
}

} // namespace setupfile
