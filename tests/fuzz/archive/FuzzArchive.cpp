// Feeds arbitrary bytes to the archive reader and the records built on it. Each step reads an
// operation byte and then that primitive or record from the same bytes, over a stream of
// known size or one that does not know its size. Whatever the input, a read either succeeds
// or throws CArchiveException; loaded records must survive a store/load round trip.

#include "model/archive/Archive.h"
#include "model/data/Data.h"
#include "model/data/FreqList.h"
#include "model/data/MeasDataId.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Borrows a byte range and gives it out through Read alone, so an archive loading from it meets
// the end only as a short read. The bytes must outlive the stream.
class UnsizedStream final : public velloran::ArchiveStream {
public:
    UnsizedStream(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t Read(void* buffer, std::size_t size) override {
        // The subtraction cannot wrap, because m_pos only grows by the clamped n. With 10 bytes
        // and m_pos at 8, a request for 4 yields 2, and the next yields 0.
        const std::size_t n = std::min(size, m_size - m_pos);
        if (n > 0)
            std::memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return n;
    }
    // Only loading archives use this stream, so a write is a failure.
    void Write(const void*, std::size_t) override { std::abort(); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Stores the loaded list, loads that into a fresh T and compares the two. The comparison is
// bytewise, so a NaN from arbitrary input matches itself, which == on doubles would not allow.
template <class T> void RoundTrip(T& loaded) {
    std::vector<std::uint8_t> bytes;
    {
        CArchive out(bytes);
        loaded.Serialize(out);
    }
    T again;
    CArchive in(bytes.data(), bytes.size());
    again.Serialize(in);
    // Leftover bytes mean the load consumed less than the store wrote. Sizes are compared before
    // memcmp, so its length fits both buffers.
    if (in.RemainingBytes() != 0u || again.GetSize() != loaded.GetSize() ||
        (loaded.GetSize() > 0 &&
         std::memcmp(again.GetData(), loaded.GetData(),
                     static_cast<std::size_t>(loaded.GetSize()) * sizeof(*loaded.GetData())) != 0))
        std::abort();
}

// Operations 0 to 12 have their own case and 13 falls to the default: byte 19 gives 5, a text
// block, and byte 27 gives 13, a raw block.
void Step(CArchive& ar, std::uint8_t op) {
    switch (op % 14) {
    case 0:
        ar.ReadInt32();
        break;
    case 1:
        ar.ReadWord();
        break;
    case 2:
        ar.ReadDouble();
        break;
    case 3:
        ar.ReadFlag();
        break;
    case 4:
        ar.ReadByteFlag();
        break;
    case 5: {
        const std::size_t size = ar.ReadByte();
        if (ar.ReadTextBlock(size).size() > size)
            std::abort();
        break;
    }
    case 6: {
        const std::uint64_t before = ar.GetPosition();
        const std::string text = ar.ReadString();
        // Characters must come from consumed bytes, so a text longer than the advance in position
        // was not backed by input.
        if (text.size() > ar.GetPosition() - before)
            std::abort();
        break;
    }
    case 7:
        ar.ReadTime();
        break;
    case 8:
        ar.ReadCount();
        break;
    case 9: {
        CData d;
        d.Serialize(ar);
        RoundTrip(d);
        break;
    }
    case 10: {
        CFreqList f;
        f.Serialize(ar);
        RoundTrip(f);
        break;
    }
    case 11: {
        CMeasDataId id;
        id.Serialize(ar);
        std::vector<std::uint8_t> bytes;
        {
            CArchive out(bytes);
            id.Serialize(out);
        }
        CMeasDataId again;
        CArchive in(bytes.data(), bytes.size());
        again.Serialize(in);
        // Ports are checked besides ==, so a difference in them is caught whatever == covers.
        if (!(again == id) || !(again.ports == id.ports))
            std::abort();
        break;
    }
    case 12:
        ar.ReadSchema({1, 2});
        break;
    default: {
        // The length is a single byte, at most 255, so it fits the buffer exactly.
        std::uint8_t block[255];
        ar.ReadBlock(block, ar.ReadByte());
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool unsized = data[0] & 1;
    UnsizedStream stream(data + 1, size - 1);
    CArchive sized(data + 1, size - 1);
    CArchive loose(stream, CArchive::load);
    // Both archives cover the same bytes, but only the chosen one is read.
    CArchive& ar = unsized ? loose : sized;
    try {
        // Caps the work per input at 64 operations; a shorter input ends when a read runs out of
        // bytes and throws.
        for (int steps = 0; steps < 64; ++steps)
            Step(ar, ar.ReadByte());
    } catch (const CArchiveException&) {
    }
    return 0;
}
