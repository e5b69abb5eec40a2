#pragma once
// Late-bound calls by dispatch identifier: the contract between an automation server object
// (a document) and the transports that deliver calls to it (the session bus, a test).
//
// How to serve an object
//   - Derive from Dispatch, describe every method once in Methods() (identifier, name,
//     parameters with their types and directions), and answer Invoke.
//   - Invoke receives one Value per parameter, already checked against the table by the
//     caller of Invoke (CheckArguments); out parameters are written in place.
//   - The method's own result (the long every method returns) goes into `result`; the return
//     value of Invoke says whether the call was delivered (kOk) or why not.
//
// Everything here runs on the UI thread; nothing locks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::automation {

enum class Type { Long, Float, Double, String };

// One argument: the member of its type is used.
struct Value {
    Type type = Type::Long;
    std::int32_t l = 0;
    float f = 0.0F;
    double d = 0.0;
    std::string s;

    static Value Long(std::int32_t v) { return {Type::Long, v, 0.0F, 0.0, {}}; }
    static Value Float(float v) { return {Type::Float, 0, v, 0.0, {}}; }
    static Value Double(double v) { return {Type::Double, 0, 0.0F, v, {}}; }
    static Value String(std::string v) { return {Type::String, 0, 0.0F, 0.0, std::move(v)}; }
};

struct Parameter {
    std::string name;
    Type type = Type::Long;
    bool out = false;   // passed by reference and written by the method
    bool inOut = false; // with out: the method also reads the value passed in
    // The caller passes a value for it.
    bool IsIn() const { return !out || inOut; }
};

struct Method {
    int dispId = 0; // 1-based position in the object's table
    std::string name;
    std::vector<Parameter> params;
};

// Delivery results, with the values of the platform's automation errors.
enum DispatchStatus : std::int32_t {
    kOk = 0,
    kMemberNotFound = static_cast<std::int32_t>(0x80020003),
    kTypeMismatch = static_cast<std::int32_t>(0x80020005),
    kBadParamCount = static_cast<std::int32_t>(0x8002000E),
    kInvalidArgument = static_cast<std::int32_t>(0x80070057),
    // A call that reached no answer: the server has gone, is too busy to queue it, or did not
    // answer within the caller's limit; a failure of the server's own without its code.
    kDisconnected = static_cast<std::int32_t>(0x80010108),
    kRetryLater = static_cast<std::int32_t>(0x8001010A),
    kCallTimeout = static_cast<std::int32_t>(0x8001011F),
    kFailed = static_cast<std::int32_t>(0x80004005),
};

class Dispatch {
public:
    virtual ~Dispatch() = default;
    virtual const std::vector<Method>& Methods() const = 0;
    virtual std::int32_t Invoke(int dispId, std::vector<Value>& args, std::int32_t& result) = 0;
};

const Method* FindMethod(const std::vector<Method>& methods, int dispId);
const Method* FindMethod(const std::vector<Method>& methods, std::string_view name);
// kOk when args has one value of the right type per parameter, else kBadParamCount or
// kTypeMismatch.
std::int32_t CheckArguments(const Method& method, const std::vector<Value>& args);
// Checks the arguments against the table, then invokes.
std::int32_t InvokeChecked(Dispatch& object, int dispId, std::vector<Value>& args,
                           std::int32_t& result);

} // namespace velloran::automation
