#pragma once
// Serves a Dispatch object on the session bus, under the bus name of its class (see
// ActiveObject.h), at kObjectPath, in the interface named by the object's ProgID.
//
// Each method of the object's table is a bus method of the same name: its in parameters in
// table order (long: int32, float and double: double, string: string; a long also takes any
// other integer type whose value fits in 32 bits, a float or double an int32, or an int64 of at
// most 2^53 in size, which a double holds exactly; nothing else), answered with the
// method's result (int32, "returnValue") followed by its out parameters in table order and a
// last string, "message": what the application would have shown its operator during the call
// (message boxes, reports), one text a line, empty when nothing. So a stock client calls it by
// name:
//   gdbus call --session --dest <bus name> --object-path /Object
//         --method Dadu.Dadavivu.SetModel 0
// The method "Invoke" (int32 dispId, array of variants) calls by identifier and answers the
// result, every argument after the call and the message. A call the object refuses (unknown
// member, wrong arguments, an invalid argument, a failure code of its own) is answered with a
// bus error naming the cause, preceded by the message when there is one.
//
// A call that names no method of the object or has the wrong arguments is answered at once.
//
// No call waits for the operator: each runs with a CallOperator in force, and a window that
// becomes modal during it is closed (CallWindowGuard). A posted call (no answer wanted: a
// second start handing over its file) is the operator's own request and asks its questions in
// the window as the menu command would (CallOperator::Asked::TheOperator); while it waits for
// the operator, calls are answered as below. The few calls that run a sequence as in
// interactive use hold an op::OperatorWait; while one runs, every other call is answered at
// once with kBusyError, and so is a call that arrives while a window of the program asks its
// operator (a message box or prompt of the operator seam, op::OperatorAsked, or a dialog's
// exec such as the Channels dialog): no call waits for an operator who may be away. Calls run
// one at a time, and never inside a modal loop of the program's own windows: one that arrives
// while another runs (the running one pumps messages, as the measurement windows do), or while
// the program starts or a window's long operation pumps its messages (op::ModalLoop), waits its
// turn and is served, in the order of arrival, once that has ended; beyond kQueueLimit waiting
// calls kBusyError refuses the newcomer. A posted call (no answer wanted: a second start
// handing over its file) waits while the operator is asked, too. The calls that arrived while
// one ran are taken in before the next is served, so the limit holds during a call that pumps
// no messages; a waiting call whose caller has left the bus (timed out and ended, or died) is
// not run.
//
// A call that waits for the operator ends as the operator's Cancel would end it when its caller
// leaves the bus (its client timed out and ended, or died), and so does any call's wait on the
// analyzer while its status window is up. The method "EndWait" (no arguments; answers int32
// returnValue and string message) is answered at once: it ends a running call's wait for the
// operator that way and answers 0, or answers 1 when no call waits for the operator.
//
// org.freedesktop.DBus.Properties answers for the interface: it has no properties.
//
// Calls arrive on the UI thread between window messages.

#include "platform/automation/core/Dispatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velloran::automation {

inline constexpr const char* kBusyError = "com.corvane.Velloran.Error.Busy";
inline constexpr const char* kFailedError = "com.corvane.Velloran.Error.Failed";

class BusServer : public QDBusVirtualObject {
public:
    static constexpr std::size_t kQueueLimit = 64;

    BusServer(Dispatch& object, QString interfaceName);
    ~BusServer() override;

    enum class Registration {
        Registered, // the object is served and its class's bus name is ours
        NameTaken,  // another process serves the class; nothing is registered
        NoBus,      // no session bus: the program runs without automation
    };
    Registration Register(std::string_view clsid);
    void Revoke();
    bool IsRegistered() const { return !busName_.isEmpty(); }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // Calls that have arrived and wait to be served.
    std::size_t WaitingCalls() const { return waiting_.size(); }

    // A call posted without waiting for its answer (a second start handing over its file) has
    // nobody to read what it would have told: that is shown to the operator instead, in one
    // message box with this caption, once the call has run. Empty (the default): not shown.
    void SetPostedCallCaption(std::string caption) { postedCaption_ = std::move(caption); }

private:
    struct Waiting {
        QDBusMessage message;
        QDBusConnection connection;
    };
    void Serve(const QDBusMessage& message, const QDBusConnection& connection);
    // False when the caller's unique name has no owner on the bus any more.
    static bool CallerPresent(const Waiting& call);
    // True while the operator is asked (a box or a prompt of the seam, a dialog's exec
    // outside a start or a long operation): calls are refused as busy.
    bool OperatorHolds() const;
    // True while a call runs or a window's modal loop does (a start, a long operation
    // pumping its messages, a question): calls wait, unless the operator holds the program.
    bool Held() const;
    static QDBusMessage BusyForTheOperator(const QDBusMessage& message);
    // Serves the waiting calls one after the other, unless a call is held up again; then the
    // retry timer looks again later.
    void ServeWaiting();
    // The method a call names and its arguments; the error answer when the call cannot be
    // made (no such method, wrong arguments).
    std::optional<QDBusMessage> Parse(const QDBusMessage& message, const Method*& method,
                                      std::vector<Value>& args) const;
    // notes (may be null) takes what the call would have shown the operator.
    QDBusMessage Answer(const QDBusMessage& message, QString* notes = nullptr);
    QDBusMessage Properties(const QDBusMessage& message) const;
    QDBusMessage EndWait(const QDBusMessage& message);

    // Ends the running call's waits as Cancel would (why: noted for its answer); empty while
    // no call runs.
    std::function<void(const std::string& why)> abandon_;

    Dispatch& object_;
    QString interface_;
    std::string postedCaption_;
    QString busName_;
    bool serving_ = false;
    std::deque<Waiting> waiting_;
    QTimer retry_; // runs while calls wait for a modal loop to end
};

} // namespace velloran::automation
