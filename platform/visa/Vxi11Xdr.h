#pragma once

#include <cstdint>
#include <rpc/xdr.h>
#include <string>

// The VXI-11 core and abort channel messages the client sends and receives (VXI-11 rev. 1.0,
// B.6), with their XDR routines for libtirpc. Every integer is 32 bits on the wire.
namespace velloran::visa::vxi11 {

constexpr std::uint32_t kCoreProgram = 0x0607AF, kAbortProgram = 0x0607B0, kVersion = 1;
constexpr std::uint32_t kPortmapProgram = 100000, kPortmapVersion = 2, kPortmapGetPort = 3;
constexpr std::uint16_t kPortmapPort = 111;

enum Procedure : std::uint32_t {
    CreateLink = 10,
    DeviceWrite = 11,
    DeviceRead = 12,
    DeviceReadStb = 13,
    DeviceClear = 15,
    DeviceRemote = 16,
    DeviceLocal = 17,
    DeviceLock = 18,
    DeviceUnlock = 19,
    DestroyLink = 23,
    DeviceAbort = 1, // on the abort channel
};

enum Flags : std::int32_t { WaitLock = 1, End = 8, TermCharSet = 128 };
enum Reason : std::int32_t { RequestCount = 1, TermChar = 2, EndSeen = 4 };

// Device_ErrorCode values.
enum Error : std::int32_t {
    NoError = 0,
    SyntaxError = 1,
    DeviceNotAccessible = 3,
    InvalidLink = 4,
    ParameterError = 5,
    ChannelNotEstablished = 6,
    OperationNotSupported = 8,
    OutOfResources = 9,
    DeviceLocked = 11,
    NoLockHeld = 12,
    IoTimeout = 15,
    IoError = 17,
    InvalidAddress = 21,
    Abort = 23,
    ChannelAlreadyEstablished = 29,
};

struct CreateLinkParms {
    std::int32_t clientId = 0;
    bool lockDevice = false;
    std::uint32_t lockTimeout = 0;
    std::string device;
};
struct CreateLinkResp {
    std::int32_t error = 0;
    std::int32_t lid = 0;
    std::uint16_t abortPort = 0;
    std::uint32_t maxRecvSize = 0;
};
struct WriteParms {
    std::int32_t lid = 0;
    std::uint32_t ioTimeout = 0, lockTimeout = 0;
    std::int32_t flags = 0;
    const char* data = nullptr;
    std::uint32_t size = 0;
};
struct WriteResp {
    std::int32_t error = 0;
    std::uint32_t size = 0;
};
struct ReadParms {
    std::int32_t lid = 0;
    std::uint32_t requestSize = 0, ioTimeout = 0, lockTimeout = 0;
    std::int32_t flags = 0;
    char termChar = 0;
};
// The data land in the caller's buffer of `capacity` bytes; a reply that carries more than
// that fails to decode instead of overrunning it.
struct ReadResp {
    std::int32_t error = 0;
    std::int32_t reason = 0;
    char* data = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t size = 0;
};
struct ReadStbResp {
    std::int32_t error = 0;
    std::uint8_t stb = 0;
};
struct GenericParms {
    std::int32_t lid = 0;
    std::int32_t flags = 0;
    std::uint32_t lockTimeout = 0, ioTimeout = 0;
};
struct LockParms {
    std::int32_t lid = 0;
    std::int32_t flags = 0;
    std::uint32_t lockTimeout = 0;
};
struct PortmapParms {
    std::uint32_t program = 0, version = 0, protocol = 6 /* TCP */, port = 0;
};

bool_t xdrCreateLinkParms(XDR* x, CreateLinkParms* p);
bool_t xdrCreateLinkResp(XDR* x, CreateLinkResp* p);
bool_t xdrWriteParms(XDR* x, WriteParms* p);
bool_t xdrWriteResp(XDR* x, WriteResp* p);
bool_t xdrReadParms(XDR* x, ReadParms* p);
bool_t xdrReadResp(XDR* x, ReadResp* p);
bool_t xdrReadStbResp(XDR* x, ReadStbResp* p);
bool_t xdrGenericParms(XDR* x, GenericParms* p);
bool_t xdrLockParms(XDR* x, LockParms* p);
bool_t xdrInt(XDR* x, std::int32_t* p); // Device_Link, Device_Error
bool_t xdrUint(XDR* x, std::uint32_t* p);
bool_t xdrPortmapParms(XDR* x, PortmapParms* p);

} // namespace velloran::visa::vxi11
