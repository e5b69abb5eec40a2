#pragma once

#include "model/archive/ArchiveException.h"
#include "model/archive/ArchiveStream.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <compare>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "archive blocks are copied as they lie in memory");

// A binary archive: little-endian primitives without padding, counted strings, time values
// and array counts. Objects write and read themselves through it in a fixed order, without
// tags. Every short read throws CArchiveException(endOfFile); reading from a storing archive
// throws writeOnly, writing to a loading one readOnly.
class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Leading word of a time value written with a 64-bit count of seconds.
    static constexpr std::uint32_t kTime64Marker = 0x8000000A;

    // Over a caller-owned stream, which must outlive the archive.
    CArchive(velloran::ArchiveStream& stream, Mode mode);
    // Loading from a caller-owned memory buffer.
    CArchive(const void* data, std::size_t size);
    // Storing by appending to a caller-owned byte vector.
    explicit CArchive(std::vector<std::uint8_t>& sink);
    // Loading from / storing to a binary std stream.
    explicit CArchive(std::istream& in);
    explicit CArchive(std::ostream& out);

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    ~CArchive();

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }

    // Bytes read or written so far.
    std::uint64_t GetPosition() const { return m_position; }
    // Bytes left to read when the stream knows them (loading only).
    std::optional<std::uint64_t> RemainingBytes() const;
    // Throws endOfFile when the stream is known to hold fewer than size more bytes. Readers
    // call it before they allocate for a count read from the archive.
    void RequireBytes(std::uint64_t size) const;

    void Flush();

    // Integers and doubles.
    void WriteInt32(std::int32_t value);
    std::int32_t ReadInt32();
    void WriteUInt32(std::uint32_t value);
    std::uint32_t ReadUInt32();
    void WriteInt64(std::int64_t value);
    std::int64_t ReadInt64();
    void WriteWord(std::uint16_t value);
    std::uint16_t ReadWord();
    void WriteInt16(std::int16_t value);
    std::int16_t ReadInt16();
    void WriteByte(std::uint8_t value);
    std::uint8_t ReadByte();
    void WriteDouble(double value);
    double ReadDouble();
    void WriteFloat(float value);
    float ReadFloat();

    // Flag: a 32-bit 1 or 0; any non-zero value reads as true. A record that wants exactly 1
    // reads ReadInt32() == 1 instead.
    void WriteFlag(bool value);
    bool ReadFlag();
    // Byte flag: one byte 1 or 0; any non-zero byte reads as true.
    void WriteByteFlag(bool value);
    bool ReadByteFlag();

    // Fixed text block of blockSize bytes holding a NUL-terminated text, zeros behind it. A
    // text that does not fit is cut to blockSize - 1 bytes so the terminator stays.
    void WriteTextBlock(std::string_view text, std::size_t blockSize);
    // The text up to the first NUL, or all blockSize bytes when the block holds none.
    std::string ReadTextBlock(std::size_t blockSize);

    // Fixed byte block, carried unchanged.
    void WriteBlock(const void* data, std::size_t size);
    void ReadBlock(void* data, std::size_t size);
    // Reads size bytes, allocating only as the bytes arrive.
    std::vector<std::uint8_t> ReadBytes(std::size_t size);

    // Counted string of single-byte characters (carried as they are, no code-page change).
    void WriteString(std::string_view text);
    // Also reads the 16-bit character form, converted to Windows-1252 ('?' for characters
    // that code page lacks).
    std::string ReadString();

    // Time value in seconds since 1970-01-01 00:00 UTC: written as the marker and a 64-bit
    // count; a leading 32-bit value other than the marker is itself an older 32-bit time.
    void WriteTime(std::int64_t seconds);
    std::int64_t ReadTime();

    // Element count of an array: a word below 0xFFFF, else 0xFFFF and a 32-bit count.
    void WriteCount(std::size_t count);
    std::size_t ReadCount();

    // Array of trivially copyable elements: the count in the count form above, then the
    // elements as one block.
    template <class T> void WriteArray(const T* items, std::size_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        WriteCount(count);
        WriteBlock(items, count * sizeof(T));
    }
    // Reads such an array. A count above maxCount throws badCount; one that promises more
    // than the stream holds throws endOfFile before anything is allocated for it, and on a
    // stream of unknown size memory grows only as the elements arrive. Allocator's construct
    // without a value says what a piece holds before it is read into (zeros for std::allocator).
    template <class T, class Allocator = std::allocator<T>>
    std::vector<T, Allocator>
    ReadArray(std::size_t maxCount = std::numeric_limits<std::uint32_t>::max()) {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::size_t count = ReadCount();
        if (count > maxCount)
            throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                    "array count " + std::to_string(count));
        RequireBytes(static_cast<std::uint64_t>(count) * sizeof(T));
        std::vector<T, Allocator> items;
        if (const std::uint8_t* bytes = Borrow(count * sizeof(T))) {
            // Each element is built once from the bytes, without a zero fill before.
            items.assign(UnalignedElements<T>{bytes}, UnalignedElements<T>{bytes + count * sizeof(T)});
            return items;
        }
        // Where the stream has been seen to hold them all, into one allocation; otherwise memory
        // grows only as the elements arrive. Filled piece by piece, each grown (zeroed) and read
        // while it is in the cache, or in one read where the allocation is whole and its growth
        // writes nothing.
        const bool whole = RemainingBytes().has_value();
        if (whole)
            items.reserve(count);
        constexpr std::size_t kChunk = (std::size_t{1} << 17) / sizeof(T) + 1;
        const std::size_t chunk = whole && kGrowthUnfilled<Allocator> ? count : kChunk;
        for (std::size_t done = 0; done < count;) {
            const std::size_t n = std::min(chunk, count - done);
            items.resize(done + n);
            ReadBlock(items.data() + done, n * sizeof(T));
            done += n;
        }
        return items;
    }

    // An allocator whose construct without a value leaves the element as the memory holds it
    // says so by a member type growth_unfilled.
    template <class Allocator>
    static constexpr bool kGrowthUnfilled = requires { typename Allocator::growth_unfilled; };

    // Versioned records: reads the schema number and returns it when it is one of accepted,
    // else throws badSchema naming "Tamrix Archive Name".
    std::int32_t ReadSchema(std::initializer_list<std::int32_t> accepted);
    static void CheckSchema(std::int32_t schema, std::initializer_list<std::int32_t> accepted);

    CArchive& operator<<(std::int32_t value) {
        WriteInt32(value);
        return *this;
    }
    CArchive& operator<<(std::uint32_t value) {
        WriteUInt32(value);
        return *this;
    }
    CArchive& operator<<(std::int64_t value) {
        WriteInt64(value);
        return *this;
    }
    CArchive& operator<<(std::int16_t value) {
        WriteInt16(value);
        return *this;
    }
    CArchive& operator<<(std::uint16_t value) {
        WriteWord(value);
        return *this;
    }
    CArchive& operator<<(std::uint8_t value) {
        WriteByte(value);
        return *this;
    }
    CArchive& operator<<(double value) {
        WriteDouble(value);
        return *this;
    }
    CArchive& operator<<(float value) {
        WriteFloat(value);
        return *this;
    }
    CArchive& operator<<(std::string_view text) {
        WriteString(text);
        return *this;
    }

    CArchive& operator>>(std::int32_t& value) {
        value = ReadInt32();
        return *this;
    }
    CArchive& operator>>(std::uint32_t& value) {
        value = ReadUInt32();
        return *this;
    }
    CArchive& operator>>(std::int64_t& value) {
        value = ReadInt64();
        return *this;
    }
    CArchive& operator>>(std::int16_t& value) {
        value = ReadInt16();
        return *this;
    }
    CArchive& operator>>(std::uint16_t& value) {
        value = ReadWord();
        return *this;
    }
    CArchive& operator>>(std::uint8_t& value) {
        value = ReadByte();
        return *this;
    }
    CArchive& operator>>(double& value) {
        value = ReadDouble();
        return *this;
    }
    CArchive& operator>>(float& value) {
        value = ReadFloat();
        return *this;
    }
    CArchive& operator>>(std::string& text) {
        text = ReadString();
        return *this;
    }

private:
    // Elements of T read from bytes that need not be aligned for T; random access so that a
    // vector sizes itself once from a pair of them.
    template <class T> struct UnalignedElements {
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T;
        const std::uint8_t* at;
        T operator*() const {
            T value;
            std::memcpy(&value, at, sizeof(T));
            return value;
        }
        T operator[](difference_type n) const { return *(*this + n); }
        UnalignedElements& operator++() {
            at += sizeof(T);
            return *this;
        }
        UnalignedElements operator++(int) {
            UnalignedElements was = *this;
            at += sizeof(T);
            return was;
        }
        UnalignedElements& operator--() {
            at -= sizeof(T);
            return *this;
        }
        UnalignedElements operator--(int) {
            UnalignedElements was = *this;
            at -= sizeof(T);
            return was;
        }
        UnalignedElements& operator+=(difference_type n) {
            at += n * static_cast<difference_type>(sizeof(T));
            return *this;
        }
        UnalignedElements& operator-=(difference_type n) { return *this += -n; }
        friend UnalignedElements operator+(UnalignedElements i, difference_type n) { return i += n; }
        friend UnalignedElements operator+(difference_type n, UnalignedElements i) { return i += n; }
        friend UnalignedElements operator-(UnalignedElements i, difference_type n) { return i -= n; }
        friend difference_type operator-(UnalignedElements a, UnalignedElements b) {
            return (a.at - b.at) / static_cast<difference_type>(sizeof(T));
        }
        friend auto operator<=>(UnalignedElements a, UnalignedElements b) = default;
    };

    const std::uint8_t* Borrow(std::size_t size);
    void CheckLoading() const;
    void CheckStoring() const;
    void Put(const void* data, std::size_t size);
    void Get(void* data, std::size_t size);
    std::size_t ReadStringLength(bool& wide);

    std::unique_ptr<velloran::ArchiveStream> m_owned;
    velloran::ArchiveStream* m_stream;
    Mode m_mode;
    std::uint64_t m_position = 0;
};
