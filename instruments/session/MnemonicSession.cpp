#include "instruments/session/MnemonicSession.h"

#include "model/data/Data.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

using std::chrono::milliseconds;
using velloran::visa::Status;

namespace {

// Converts between most-significant-byte-first and host order, in place.
void toFromNetworkOrder(void* buffer, int count, int elementSize) {
    if constexpr (std::endian::native == std::endian::little)
        CMnemonicSession::ReverseElementBytes(buffer, count, elementSize);
}

} // namespace

CMnemonicSession::CMnemonicSession(velloran::clock::Clock& clock, bool pacedForm3)
    : CDriverSession(clock), m_pacedForm3(pacedForm3) {}

int CMnemonicSession::OpenSession() {
    if (m_session)
        return 0;
    if (OpenVisa() != 0)
        return 1;
    DeviceClear();
    std::memset(m_identification, 0, sizeof m_identification);
    const int written = WriteCommand("OUTPIDEN;");
    ReadResponse(m_identification, kIdentificationSize);
    TrimEnd(m_identification); // it is shown inside message texts
    return written;
}

int CMnemonicSession::WriteCommand(const char* command) {
    if (!command)
        return 1;
    m_clock.sleep_for(milliseconds(1));
    if (Send(command, command) != 0)
        return 1;
    m_clock.sleep_for(milliseconds(5));
    if (std::strstr(command, "OPC"))
        return PollCompletion();
    return 0;
}

int CMnemonicSession::ReverseElementBytes(void* buffer, int count, int elementSize) {
    if (elementSize < 1 || elementSize > 8)
        return 1;
    if (!buffer || count <= 0 || elementSize == 1)
        return 0;
    auto* p = static_cast<unsigned char*>(buffer);
    for (int i = 0; i + elementSize <= count; i += elementSize)
        std::reverse(p + i, p + i + elementSize);
    return 0;
}

int CMnemonicSession::ReadBinary(void* buffer, std::int16_t* count, int elementSize) {
    if (!count)
        return 1;
    std::size_t got = 0;
    if (m_session && buffer && *count > 0)
        m_session->read({static_cast<std::byte*>(buffer), static_cast<std::size_t>(*count)}, got);
    *count = static_cast<std::int16_t>(got);
    if (elementSize < 1 || elementSize > 8)
        return 1;
    toFromNetworkOrder(buffer, static_cast<int>(got), elementSize);
    return 0;
}

int CMnemonicSession::WriteBinary(void* buffer, int count, int elementSize) {
    if (!m_session || count < 0 || (!buffer && count > 0))
        return 1;
    toFromNetworkOrder(buffer, count, elementSize);
    const Status s =
        m_session->write({static_cast<const std::byte*>(buffer), static_cast<std::size_t>(count)});
    toFromNetworkOrder(buffer, count, elementSize);
    return failed(s) ? 1 : 0;
}

int CMnemonicSession::ReadStatusByte(std::uint16_t* status) {
    if (!m_session)
        return 1;
    std::uint16_t value = 0;
    const Status s = m_session->readStatusByte(value);
    if (succeeded(s) && status)
        *status = value;
    return velloran::visa::code(s);
}

int CMnemonicSession::DeviceClear() {
    if (!m_session)
        return 1;
    return velloran::visa::code(m_session->clear());
}

int CMnemonicSession::ReadForm3Block(CData* data) {
    if (m_pacedForm3)
        Pause(milliseconds(500));
    if (!m_session)
        return 1;
    unsigned char head[4];
    std::size_t got = 0;
    m_session->read({reinterpret_cast<std::byte*>(head), 4}, got);
    if (got != 4 || head[0] != '#' || head[1] != 'A')
        return 1;
    const std::size_t bytes = (std::size_t{head[2]} << 8) | head[3];
    const std::size_t points = data ? static_cast<std::size_t>(data->GetSize()) : 0;
    std::vector<std::byte> buffer(bytes);
    if (bytes > 0)
        m_session->read(buffer, got);
    else
        got = 0;
    if (!data || bytes != points * 16 || got != bytes)
        return 1; // the block was read whole (as far as it came), the array is untouched
    toFromNetworkOrder(buffer.data(), static_cast<int>(bytes), 8);
    // NaN and infinity are no measurement: the whole block is refused.
    for (std::size_t i = 0; i < bytes; i += 8) {
        double v = 0;
        std::memcpy(&v, buffer.data() + i, 8);
        if (!std::isfinite(v)) {
            Fail("The analyzer answered \"" + m_lastCommand +
                 "\" with a value that is not a "
                 "finite number at point " +
                 std::to_string(i / 16 + 1) + ".");
            return 1;
        }
    }
    if (bytes > 0)
        std::memcpy(data->GetData(), buffer.data(), bytes);
    return 0;
}

int CMnemonicSession::WriteForm3Block(int points, const CComplex* elements) {
    if (m_pacedForm3)
        Pause(milliseconds(300));
    if (!m_session || points < 0 || points * 16 > 0xFFFF || (!elements && points > 0))
        return 1;
    const std::size_t bytes = static_cast<std::size_t>(points) * 16;
    std::vector<unsigned char> block(4 + bytes);
    block[0] = '#';
    block[1] = 'A';
    block[2] = static_cast<unsigned char>(bytes >> 8);
    block[3] = static_cast<unsigned char>(bytes & 0xFF);
    if (bytes > 0)
        std::memcpy(block.data() + 4, elements, bytes);
    toFromNetworkOrder(block.data() + 4, static_cast<int>(bytes), 8);
    if (failed(m_session->write(std::as_bytes(std::span(block)))))
        return 1;
    if (m_pacedForm3)
        Pause(milliseconds(500));
    return 0;
}
