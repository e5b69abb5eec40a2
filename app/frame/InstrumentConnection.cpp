/*
 * Connect drives the attempt: it takes the site's selection or asks for one, creates the module
 * object, hands it the addresses and opens it through OpenBehindWaitWindow. That open runs on a
 * detached thread, which shares an InstrumentOpenJob with the UI thread; the job's state decides
 * which side ends up owning the object. The object pointer and the selection live in the document
 * and are reached through the site, so assigning to the HeldInstrument reference changes the
 * document's own pointer. Only a successful open writes the selection to the store.
 */
#include "app/frame/InstrumentConnection.h"

#include "app/frame/ConnectionDiagnosis.h"
#include "instruments/core/IMeas.h"
#include "platform/com/BStr.h"
#include "platform/com/Creation.h"
#include "platform/com/Guid.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/Operator.h"
#include "platform/registry/InstrumentKey.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace frame {

namespace {

namespace op = velloran::op;
namespace key = velloran::registry::instrument;

// How often the wait for the worker looks at the wait window.
constexpr std::chrono::milliseconds kConnectPoll{100};

// At 259 characters the text and its terminating zero still fit the 260-character buffers
// exchanged with the module.
std::string Limited(const std::string& text) {
    return text.size() > 259 ? text.substr(0, 259) : text;
}

// Pads with zeros to a fixed 260 characters: a 20-character address is followed by 240 zeros, and
// one cut by Limited to 259 still ends in one.
std::vector<char> Writable(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(260, '\0'); // the module may write a 260-character answer in place
    return buffer;
}

// The hand-over record between the UI thread and the worker that opens the analyzer. Shared
// ownership replaces "the worker deletes it last": whoever finishes last frees it.
struct InstrumentOpenJob {
    // A plain pointer carrying one reference; state tells whether the UI thread keeps that
    // reference or the worker must release it.
    IMeas* instrument = nullptr;
    std::string address; // what the module opens, for the cause of a failure
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex:
    bool done = false;
    // Set by the UI thread in the same locked stretch that sets state to 2, so a worker that sees
    // it also finds the verdict.
    bool cancel = false;
    int state = 0; // 0 running, 1 taken, 2 abandoned
    int result = 0;
    std::string cause; // why the open failed, when it did
};

// The open and the diagnosis run without the mutex, so the UI thread can keep polling and serving
// the wait window. The worker then publishes its result and stays until the UI thread has decided
// who owns the object.
void InstrumentOpenThread(std::shared_ptr<InstrumentOpenJob> job) {
    const int result = job->instrument->OpenCardInst();
    std::string cause;
    if (result != 0) {
        // Still the worker's object: the UI thread touches it only after done.
        char reply[260] = {};
        job->instrument->GetInstrumentId(reply);
        cause = velloran::document::DiagnoseOpenFailure(job->address, reply);
    }
    std::unique_lock lock(job->mutex);
    if (!job->cancel) {
        job->result = result;
        job->cause = std::move(cause);
        job->done = true;
        job->changed.notify_all();
    }
    // The predicate also covers a verdict given before this wait began. With state 1 the worker
    // leaves without touching the object again, since the UI thread now owns it.
    job->changed.wait(lock, [&] { return job->state != 0; });
    if (job->state == 2) {
        // Release enters module code, so the mutex is given up first.
        lock.unlock();
        job->instrument->Release(); // the UI thread gave it up
    }
}

} // namespace

void InstrumentConnection::ReadSettings() {
    const std::string path(velloran::registry::kInstrumentKey);
    if (!store_.keyExists(path)) {
        return;
    }
    // Starting from the site's present selection is what preserves a value that the store does not
    // hold.
    InstrumentSelection selection = site_.Selection();
    const std::pair<std::string_view, std::string*> rows[] = {
        {key::kCardClsid, &selection.cardClsid},
        {key::kInstrumentClsid, &selection.instrumentClsid},
        {key::kInstrumentAddress, &selection.instrumentAddress},
        {key::kCardAddress, &selection.cardAddress}};
    for (const auto& [name, target] : rows) {
        std::string text;
        if (store_.getString(path, name, text) == velloran::registry::Status::Ok) {
            *target = Limited(text);
        }
    }
    site_.SetSelection(selection);
}

void InstrumentConnection::WriteSettings() {
    const InstrumentSelection selection = site_.Selection();
    const std::string path(velloran::registry::kInstrumentKey);
    // Creating the key here is also what lets ToggleInstrumentValue take effect, as it does
    // nothing while the key is absent.
    store_.createKey(path);
    store_.setString(path, key::kInstrumentClsid, selection.instrumentClsid);
    store_.setString(path, key::kInstrumentAddress, selection.instrumentAddress);
    store_.setString(path, key::kCardClsid, selection.cardClsid);
    store_.setString(path, key::kCardAddress, selection.cardAddress);
}

IMeas* InstrumentConnection::CreateInstrument(const std::string& clsid) const {
    // A factory replaces the registry entirely, and its answer is passed on unchanged, null
    // included.
    if (factory_) {
        return factory_(clsid);
    }
    const auto guid = velloran::com::parseGuid(clsid);
    if (!guid) {
        return nullptr;
    }
    void* object = nullptr;
    if (velloran::com::createInstance(store_, *guid, nullptr, IMeas::iid, &object) !=
            velloran::com::S_OK ||
        object == nullptr) {
        return nullptr;
    }
    return static_cast<IMeas*>(object);
}

bool InstrumentConnection::ChooseInstrument() {
    InstrumentSelection selection = site_.Selection();
    const auto choice = site_.ChooseInstrument(selection.instrumentAddress);
    if (!choice) {
        return false;
    }
    selection.instrumentAddress = Limited(choice->address);
    selection.cardClsid = Limited(choice->cardClsid);
    selection.instrumentClsid = Limited(choice->instrumentClsid);
    site_.SetSelection(selection);
    return true;
}

void InstrumentConnection::ReleaseInstrument() {
    // A reference to the document's own pointer, so clearing it below makes a second call
    // harmless.
    IMeas*& held = site_.HeldInstrument();
    if (held == nullptr) {
        return;
    }
    // The site must drop its uses while the object still exists; after Release they could point at
    // a destroyed object.
    site_.LetGoInstrument();
    held->Release();
    held = nullptr;
}

bool InstrumentConnection::OpenBehindWaitWindow(IMeas* meas, const std::string& address,
                                                bool& cancelled, std::string& cause) {
    // Shared ownership lets the detached worker outlive this call: after a cancel it may still be
    // inside OpenCardInst.
    auto job = std::make_shared<InstrumentOpenJob>();
    job->instrument = meas;
    job->address = address;
    auto wait = op::Current().CreateStatusWindow(kWaitWindowId);
    wait->SetTitle("Instrument");
    wait->SetText("Connecting to instrument....");
    wait->SetCancelVisible(true);
    wait->Show();
    wait->Center();
    std::thread(InstrumentOpenThread, job).detach();
    // Only the wait window is served; a pressed Cancel is seen at the next poll.
    std::unique_lock lock(job->mutex);
    while (!job->done && !job->cancel) {
        // The worker needs the mutex to publish its result, so it is not held while messages are
        // served.
        lock.unlock();
        op::Current().PumpMessages();
        const bool cancelPressed = wait->CancelPressed();
        lock.lock();
        // Cancel wins even if the worker finished during the pumping: the opened object is then
        // given up, not returned.
        if (cancelPressed) {
            job->cancel = true;
            break;
        }
        // Returns as soon as the worker reports, otherwise after 100 ms, so the window keeps
        // responding during a long open.
        job->changed.wait_for(lock, kConnectPoll, [&] { return job->done; });
    }
    wait.reset();
    if (job->done && !job->cancel) {
        job->state = 1;
        job->changed.notify_all();
        cancelled = false;
        cause = job->cause;
        return job->result == 0;
    }
    job->state = 2; // the worker releases the object
    job->changed.notify_all();
    cancelled = true;
    cause = "the wait was cancelled";
    return false;
}

bool InstrumentConnection::AgreedToConnect() {
    // Inside a call the left side is already true, so no message box appears.
    return op::InCall() ||
           op::Current().MessageBox("This function requires an instrument. Connect now?",
                                    "Connect Instrument?",
                                    op::kYesNo | op::kIconQuestion) == op::kAnswerYes;
}

bool InstrumentConnection::Connect() {
    // Starting at Retry gets the loop going, and a value left unchanged sends it round again.
    int answer = op::kAnswerRetry;
    bool chosenNow = false;
    while (answer == op::kAnswerRetry) {
        op::WaitCursor waitCursor;
        InstrumentSelection selection = site_.Selection();
        if (selection.cardClsid.empty() || selection.instrumentClsid.empty()) {
            if (!ChooseInstrument()) {
                return false;
            }
            chosenNow = true;
            selection = site_.Selection();
        }
        // The previous analyzer is released before a new object is made, so a failed attempt does
        // not leave the old connection in place.
        ReleaseInstrument();
        IMeas*& held = site_.HeldInstrument();
        held = CreateInstrument(selection.instrumentClsid);
        // Kept separately because the selection is later overwritten, while the messages must name
        // the address that was tried.
        const std::string tried = selection.instrumentAddress;
        // The cause is set ahead of each step, so whichever step fails leaves its own explanation
        // behind.
        std::string cause = "the instrument module could not be loaded";
        bool ok = false;
        if (held != nullptr) {
            velloran::com::BSTR card = velloran::com::bstrFromAnsi(selection.cardClsid.c_str());
            const int cardResult = held->SetCardBSTR(card);
            velloran::com::SysFreeString(card);
            cause = "the instrument module refused the address";
            std::vector<char> cardText = Writable(selection.cardAddress);
            std::vector<char> instText = Writable(selection.instrumentAddress);
            if (cardResult == 0 && held->SetCardInst(cardText.data(), instText.data()) == 0) {
                bool cancelled = false;
                const bool opened = OpenBehindWaitWindow(held, tried, cancelled, cause);
                if (cancelled) {
                    // Clearing the document's pointer makes the ReleaseInstrument below do
                    // nothing; otherwise the object would be released twice.
                    held = nullptr; // the worker owns it now
                    answer = op::kAnswerCancel;
                } else if (opened) {
                    char card260[260] = {};
                    char inst260[260] = {};
                    cause = "the instrument module did not give its addresses back";
                    if (held->GetCardInst(card260, inst260) == 0) {
                        // The addresses the module reports replace those passed in, so the next
                        // connection starts from its own form of them.
                        selection.cardAddress = Limited(card260);
                        selection.instrumentAddress = Limited(inst260);
                        ok = true;
                    }
                }
            }
        }
        if (ok) {
            // WriteSettings reads the selection back from the site, so the site must be updated
            // first.
            site_.SetSelection(selection);
            WriteSettings();
            site_.InstrumentConnected();
            return true;
        }
        ReleaseInstrument();
        // A call from outside keeps the stored analyzer for the next call and says why this
        // one could not connect to it.
        if (!chosenNow && op::NoteForCall(velloran::document::OpenFailureMessage(tried, cause))) {
            site_.InstrumentFailed();
            return false;
        }
        selection = site_.Selection();
        // Only the class identifiers are cleared. The addresses stay, so the next chooser can
        // still preselect the last one.
        selection.cardClsid.clear();
        selection.instrumentClsid.clear();
        site_.SetSelection(selection);
        site_.InstrumentFailed();
        // For a stored analyzer this is skipped: after a plain failure the answer is still Retry,
        // so the loop runs again and opens the chooser at once, while a cancelled wait ends it.
        if (chosenNow) {
            // After a cancelled wait too: the operator may retry the selection.
            answer = op::Current().MessageBox(velloran::document::OpenFailureMessage(tried, cause),
                                              "Warning", op::kRetryCancel | op::kIconExclamation);
        }
    }
    return false;
}

} // namespace frame
