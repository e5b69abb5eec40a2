// Analyzer replies from a hostile or broken peer: the bytes of the input are what the
// analyzer sends; the first byte chooses the reader, the second the caller's array size.
#include "instruments/session/MnemonicSession.h"
#include "instruments/session/ScpiSession.h"
#include "model/data/Data.h"
#include "platform/clock/VirtualClock.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace velloran;

// The analyzer's output as a fixed byte stream, messages split at '\n' by the reader.
class Replay final : public visa::Transport {
public:
    explicit Replay(std::string bytes) : bytes_(std::move(bytes)) {}
    visa::Status write(std::span<const std::byte>, bool, visa::Milliseconds) override {
        return visa::Status::Success;
    }
    visa::Status read(std::span<std::byte> data, std::size_t& got, bool& ended,
                      std::optional<char> term, visa::Milliseconds) override {
        got = 0;
        ended = false;
        while (got < data.size() && at_ < bytes_.size()) {
            const char c = bytes_[at_++];
            data[got++] = static_cast<std::byte>(c);
            if (term && c == *term) {
                ended = true;
                return visa::Status::SuccessTermChar;
            }
        }
        if (got == data.size())
            return visa::Status::SuccessMaxCount;
        return visa::Status::ErrorTimeout;
    }
    bool newlineTerminated() const override { return true; }
    visa::Status readStatusByte(std::uint8_t& s, visa::Milliseconds) override {
        s = 0;
        return visa::Status::Success;
    }
    visa::Status clear(visa::Milliseconds) override { return visa::Status::Success; }
    bool clearEndsReply() const override { return true; }
    visa::Status controlRen(visa::RenMode, visa::Milliseconds) override {
        return visa::Status::ErrorNotSupported;
    }
    visa::InterfaceType interfaceType() const override { return visa::InterfaceType::Tcpip; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

template <class Base> class Replayed : public Base {
public:
    Replayed(clock::Clock& c, std::string bytes) : Base(c) {
        this->m_session =
            std::make_unique<visa::Session>(std::make_unique<Replay>(std::move(bytes)), "replay");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    clock::VirtualClock clock;
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    CData array;
    array.SetSize(data[1] % 8);
    switch (data[0] % 4) {
    case 0: {
        Replayed<CScpiSession> s(clock, bytes);
        s.ReadDefiniteBlock(&array);
        s.ReadDefiniteBlock(&array);
        break;
    }
    case 1: {
        Replayed<CScpiSession> s(clock, bytes);
        char reply[64];
        double d = 0;
        int i = 0;
        s.ReadResponse(reply, sizeof reply);
        s.ReadDouble(&d);
        s.ReadInteger(&i);
        break;
    }
    case 2: {
        Replayed<CMnemonicSession> s(clock, bytes);
        s.ReadForm3Block(&array);
        std::int16_t count = 16;
        char raw[16];
        s.ReadBinary(raw, &count, 8);
        break;
    }
    default: {
        // Each poll takes one reply; once the replay is spent every further poll times out
        // the same way, so one poll per reply and two more reach every outcome. The
        // analyzer's budget of polls would spend the fuzzer's time on those.
        Replayed<CScpiSession> s(clock, bytes);
        const auto replies = std::count(bytes.begin(), bytes.end(), '\n');
        s.PollCompletion(static_cast<int>(replies) + 2);
        break;
    }
    }
    return 0;
}
