#pragma once

#include "instruments/session/DriverSession.h"

#include <cstdint>
#include <vector>

class CComplex;
class CData;

// Message I/O of the mnemonic drivers: commands sent as written (they end in ';'),
// 1 ms and 5 ms pacing around each write, completion polls, most-significant-byte-first
// binary transfers, the FORM3 block format, status byte and device clear.
class CMnemonicSession : public CDriverSession {
public:
    static constexpr int kLearnStringSize = 30000;

    // `pacedForm3`: the analyzer needs 500 ms before a FORM3 read, 300 ms before and 500 ms
    // after a FORM3 write.
    explicit CMnemonicSession(velloran::clock::Clock& clock = velloran::clock::realClock(),
                              bool pacedForm3 = false);

    // 0 when open (or already open), 1 when the session could not be opened or the
    // identification query not written. Device clear, then "OUTPIDEN;".
    int OpenSession();

    int WriteCommand(const char* command) override;

    // Reverses the byte order of each elementSize-byte element of the first `count` bytes;
    // 1 (nothing done) for an element size outside 1..8.
    static int ReverseElementBytes(void* buffer, int count, int elementSize);

    // Raw read of up to *count bytes, *count = bytes received, each element converted from
    // most-significant-byte-first to host order. The result is the conversion's.
    int ReadBinary(void* buffer, std::int16_t* count, int elementSize);
    // Writes `count` bytes, elements sent most significant byte first; the caller's buffer
    // is unchanged afterwards. 1 without session or when the write fails.
    int WriteBinary(void* buffer, int count, int elementSize);

    int ReadStatusByte(std::uint16_t* status); // 1 without session, else the VISA status
    int DeviceClear();                         // 1 without session, else the VISA status

    // "#A", a 16-bit byte count (MSB first), then 16 bytes a point (real, imaginary, each a
    // double MSB first). Reading fails with 1, the array untouched, when the header is not
    // "#A", the count is not 16 x the array's size, or fewer bytes arrive.
    int ReadForm3Block(CData* data);
    // One message: header and points. 1 when the write fails or the block exceeds the
    // 16-bit byte count.
    int WriteForm3Block(int points, const CComplex* elements);

    // The learn string (instrument state) and its current length.
    std::vector<char> m_learnString = std::vector<char>(kLearnStringSize);
    std::int16_t m_learnLength = static_cast<std::int16_t>(kLearnStringSize);

protected:
    std::string IdentityProbe() const override { return "OUTPIDEN;"; }

private:
    bool m_pacedForm3;
};
