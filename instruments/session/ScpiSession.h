#pragma once

#include "instruments/session/DriverSession.h"

#include <bit>
#include <functional>

class CData;

// Message I/O of the SCPI drivers: newline-terminated commands, a 500 ms pause before any
// command that starts a sweep ("INIT:"), completion polls, definite-length binary blocks of
// REAL,64 points in the host's byte order, the time-out override for long transfers and the
// return to local control.
class CScpiSession : public CDriverSession {
public:
    // Appended to a "FORM REAL,64" message: the analyzer sends its binary numbers in the
    // host's byte order, which ReadDefiniteBlock takes as they come (SCPI's default is NORM,
    // most significant byte first, and *RST returns to it).
    static constexpr const char* kHostByteOrder =
        std::endian::native == std::endian::little ? ";:FORM:BORD SWAP" : ";:FORM:BORD NORM";
    static constexpr int kOptionsSize = 100;
    static constexpr int kReadRetries = 100; // further reads while a reply times out

    // `timeoutSetting` (default ms -> ms) gives the time-out of long transfers, normally the
    // module's "TimeOut" preference; without it the default is taken.
    explicit CScpiSession(velloran::clock::Clock& clock = velloran::clock::realClock(),
                          std::function<int(int defaultMs)> timeoutSetting = {});

    // 0 when open (or already open); 1 when the session could not be opened or a query could
    // not be written. Clears the status, reads "*IDN?" and "*OPT?".
    int OpenSession();
    const char* GetOptions() const { return m_options; }

    int WriteCommand(const char* command) override;

    // Raw read of up to *count bytes; *count = bytes received. 0 unless the read failed.
    int ReadBinary(void* buffer, int* count);

    // Reads "#<d><n><n bytes>" and the line end after it into `data`, 16 bytes a point (real
    // then imaginary part, host-order doubles). 1, with the array untouched, when the header
    // is broken, n differs from 16 x the array's size, or fewer than n bytes arrive.
    int ReadDefiniteBlock(CData* data);

    // The session's I/O time-out in ms; both return the VISA status / previous value.
    int SetTimeout(int ms);
    int OverrideTimeout(int defaultMs);
    int GetTimeout() const;

    // Sends go-to-local through a separate session on the same address. Always 0.
    int ReturnToLocal();

protected:
    std::string IdentityProbe() const override { return "*IDN?\n"; }
    int TimeoutRetries() const override { return kReadRetries; }

private:
    std::function<int(int)> m_timeoutSetting;
    char m_options[kOptionsSize] = {};
};
