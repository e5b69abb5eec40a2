#pragma once

#include "sim/vna/SocketReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velloran::sim::hislip {

enum Type : unsigned char {
    Initialize = 0,
    InitializeResponse = 1,
    FatalError = 2,
    Error = 3,
    AsyncLock = 4,
    AsyncLockResponse = 5,
    Data = 6,
    DataEnd = 7,
    DeviceClearComplete = 8,
    DeviceClearAcknowledge = 9,
    AsyncRemoteLocalControl = 10,
    AsyncRemoteLocalResponse = 11,
    Trigger = 12,
    AsyncMaximumMessageSize = 15,
    AsyncMaximumMessageSizeResponse = 16,
    AsyncInitialize = 17,
    AsyncInitializeResponse = 18,
    AsyncDeviceClear = 19,
    AsyncStatusQuery = 21,
    AsyncStatusResponse = 22,
    AsyncDeviceClearAcknowledge = 23,
};

// Control codes of FatalError and of Error.
enum FatalCode : unsigned char { PoorlyFormedHeader = 1, TooManyClients = 4 };
enum ErrorCode : unsigned char { UnrecognizedMessageType = 1, MessageTooLarge = 4 };

struct Frame {
    unsigned char type = 0, control = 0;
    std::uint32_t parameter = 0;
    Bytes payload;
};

enum class ReadResult { Frame, Closed, NotHislip, TooLarge };

// The next frame; a header that is not one, or that announces more than maxPayload bytes,
// is refused before its payload is read.
ReadResult readFrame(SocketReader& reader, Frame& frame, std::size_t maxPayload);

// The frame's bytes: header, then payload.
std::string encodeFrame(unsigned char type, unsigned char control, std::uint32_t parameter,
                        std::string_view payload = {});
bool sendAll(int fd, const void* data, std::size_t n);
bool sendFrame(int fd, unsigned char type, unsigned char control, std::uint32_t parameter,
               std::string_view payload = {});

} // namespace velloran::sim::hislip
