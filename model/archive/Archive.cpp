/*
 * Turns typed values into a flat byte sequence and back. The typed writers end in Put and the
 * readers in Get, which check the archive's direction, pass the bytes to the stream and advance
 * m_position; Borrow is the second reading path, handing out the stream's own bytes instead of
 * copying them. Strings, counts and times begin with a short prefix in which reserved values
 * announce a longer form, so a writer and its reader must agree on the same limits. Nothing in the
 * bytes tells what a value is, so reads must follow the order of the writes.
 */
#include "model/archive/Archive.h"

#include "platform/text/Cp1252.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kReadChunk = 1u << 16;

} // namespace

CArchive::CArchive(velloran::ArchiveStream& stream, Mode mode) : m_stream(&stream), m_mode(mode) {}

// Here and in the next three constructors m_owned is filled first, because the class declares it
// before m_stream, which takes its pointer from it. Swapping the two declarations would read
// m_owned before it is constructed.
CArchive::CArchive(const void* data, std::size_t size)
    : m_owned(std::make_unique<velloran::MemoryReadStream>(data, size)), m_stream(m_owned.get()),
      m_mode(load) {}

CArchive::CArchive(std::vector<std::uint8_t>& sink)
    : m_owned(std::make_unique<velloran::VectorWriteStream>(sink)), m_stream(m_owned.get()),
      m_mode(store) {}

CArchive::CArchive(std::istream& in)
    : m_owned(std::make_unique<velloran::IStreamReadStream>(in)), m_stream(m_owned.get()),
      m_mode(load) {}

CArchive::CArchive(std::ostream& out)
    : m_owned(std::make_unique<velloran::OStreamWriteStream>(out)), m_stream(m_owned.get()),
      m_mode(store) {}

CArchive::~CArchive() = default;

std::optional<std::uint64_t> CArchive::RemainingBytes() const {
    if (!IsLoading())
        return std::nullopt;
    return m_stream->Remaining();
}

void CArchive::RequireBytes(std::uint64_t size) const {
    CheckLoading();
    // Consumes nothing. A stream that does not know its remaining size passes here, and a shortage
    // then shows as a short read in Get.
    const auto remaining = m_stream->Remaining();
    if (remaining && *remaining < size)
        throw CArchiveException(CArchiveException::endOfFile, CArchiveException::kArchiveName,
                                std::to_string(size) + " bytes needed at offset " +
                                    std::to_string(m_position) + ", " + std::to_string(*remaining) +
                                    " left");
}

void CArchive::Flush() {
    if (IsStoring())
        m_stream->Flush();
}

void CArchive::CheckLoading() const {
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const {
    if (!IsStoring())
        throw CArchiveException(CArchiveException::readOnly);
}

void CArchive::Put(const void* data, std::size_t size) {
    CheckStoring();
    if (size == 0)
        return;
    m_stream->Write(data, size);
    m_position += size;
}

const std::uint8_t* CArchive::Borrow(std::size_t size) {
    CheckLoading();
    // Null, also for size 0, means nothing was borrowed and the position stands; the caller then
    // has to copy through Get, as ReadArray does.
    const std::uint8_t* bytes = size == 0 ? nullptr : m_stream->Borrow(size);
    if (bytes)
        m_position += size;
    return bytes;
}

void CArchive::Get(void* data, std::size_t size) {
    CheckLoading();
    if (size == 0)
        return;
    const std::size_t n = m_stream->Read(data, size);
    // The bytes that did arrive count even when the read fails, so the message subtracts them
    // again: 8 bytes wanted at offset 100 with 3 left leave the position at 103 and report offset
    // 100.
    m_position += n;
    if (n < size)
        throw CArchiveException(CArchiveException::endOfFile, CArchiveException::kArchiveName,
                                std::to_string(size) + " bytes needed at offset " +
                                    std::to_string(m_position - n) + ", " + std::to_string(n) +
                                    " left");
}

void CArchive::WriteInt32(std::int32_t value) {
    Put(&value, sizeof value);
}
std::int32_t CArchive::ReadInt32() {
    // May stay uninitialized, here and in the readers below: Get either fills it whole or throws,
    // so a partly read value is not returned.
    std::int32_t value;
    Get(&value, sizeof value);
    return value;
}
void CArchive::WriteUInt32(std::uint32_t value) {
    Put(&value, sizeof value);
}
std::uint32_t CArchive::ReadUInt32() {
    std::uint32_t value;
    Get(&value, sizeof value);
    return value;
}
void CArchive::WriteInt64(std::int64_t value) {
    Put(&value, sizeof value);
}
std::int64_t CArchive::ReadInt64() {
    std::int64_t value;
    Get(&value, sizeof value);
    return value;
}
void CArchive::WriteWord(std::uint16_t value) {
    Put(&value, sizeof value);
}
std::uint16_t CArchive::ReadWord() {
    std::uint16_t value;
    Get(&value, sizeof value);
    return value;
}
void CArchive::WriteInt16(std::int16_t value) {
    Put(&value, sizeof value);
}
std::int16_t CArchive::ReadInt16() {
    std::int16_t value;
    Get(&value, sizeof value);
    return value;
}
void CArchive::WriteByte(std::uint8_t value) {
    Put(&value, sizeof value);
}
std::uint8_t CArchive::ReadByte() {
    std::uint8_t value;
    Get(&value, sizeof value);
    return value;
}
void CArchive::WriteDouble(double value) {
    Put(&value, sizeof value);
}
double CArchive::ReadDouble() {
    double value;
    Get(&value, sizeof value);
    return value;
}
void CArchive::WriteFloat(float value) {
    Put(&value, sizeof value);
}
float CArchive::ReadFloat() {
    float value;
    Get(&value, sizeof value);
    return value;
}

void CArchive::WriteFlag(bool value) {
    WriteInt32(value ? 1 : 0);
}
bool CArchive::ReadFlag() {
    return ReadInt32() != 0;
}
void CArchive::WriteByteFlag(bool value) {
    WriteByte(value ? 1 : 0);
}
bool CArchive::ReadByteFlag() {
    return ReadByte() != 0;
}

void CArchive::WriteTextBlock(std::string_view text, std::size_t blockSize) {
    CheckStoring();
    std::vector<char> block(blockSize, '\0');
    // Without a NUL find gives npos, larger than any size, and the minimum is the full length.
    const std::size_t end = std::min(text.find('\0'), text.size());
    // The test for 0 keeps blockSize - 1 from wrapping round to a huge number. "abcd" in a block
    // of 4 is stored as "abc" and a NUL.
    const std::size_t n = blockSize == 0 ? 0 : std::min(end, blockSize - 1);
    std::copy_n(text.data(), n, block.data());
    Put(block.data(), block.size());
}

std::string CArchive::ReadTextBlock(std::size_t blockSize) {
    const std::vector<std::uint8_t> block = ReadBytes(blockSize);
    const auto nul = std::find(block.begin(), block.end(), std::uint8_t{0});
    return std::string(block.begin(), nul);
}

void CArchive::WriteBlock(const void* data, std::size_t size) {
    Put(data, size);
}

void CArchive::ReadBlock(void* data, std::size_t size) {
    Get(data, size);
}

std::vector<std::uint8_t> CArchive::ReadBytes(std::size_t size) {
    // Rejects an oversized request at once where the stream knows its size. Otherwise the loop
    // limits the damage of a false length, since the vector grows one piece at a time and Get
    // throws at the first short one: 150000 bytes come as 65536, 65536 and 18928.
    RequireBytes(size);
    std::vector<std::uint8_t> bytes;
    std::size_t done = 0;
    while (done < size) {
        const std::size_t n = std::min(kReadChunk, size - done);
        bytes.resize(done + n);
        Get(bytes.data() + done, n);
        done += n;
    }
    return bytes;
}

void CArchive::WriteString(std::string_view text) {
    CheckStoring();
    // The prefix takes 1, 3 or 7 bytes: length 254 is the byte 0xFE, 255 is 0xFF and the word
    // 0x00FF, 65534 is 0xFF, the word 0xFFFF and 32 bits.
    const std::size_t length = text.size();
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else {
        WriteByte(0xFF);
        // The limit is 0xFFFE and not 0xFFFF because ReadStringLength takes the word 0xFFFE for
        // the wide-character marker.
        if (length < 0xFFFE) {
            WriteWord(static_cast<std::uint16_t>(length));
        } else {
            if (length > std::numeric_limits<std::uint32_t>::max())
                throw CArchiveException(CArchiveException::badCount,
                                        CArchiveException::kArchiveName, "string too long");
            WriteWord(0xFFFF);
            WriteUInt32(static_cast<std::uint32_t>(length));
        }
    }
    Put(text.data(), length);
}

// Length prefix of a string; sets wide when the 16-bit character marker precedes it.
std::size_t CArchive::ReadStringLength(bool& wide) {
    const std::uint8_t first = ReadByte();
    if (first < 0xFF)
        return first;
    const std::uint16_t word = ReadWord();
    if (word == 0xFFFE) {
        // The marker may come once. Refusing a second one also bounds the recursion, which a run
        // of markers would otherwise deepen.
        if (wide)
            throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                    "repeated wide-string marker");
        wide = true;
        // After the marker the length starts over from its one-byte form and counts 16-bit units,
        // not bytes.
        return ReadStringLength(wide);
    }
    if (word < 0xFFFF)
        return word;
    return ReadUInt32();
}

std::string CArchive::ReadString() {
    bool wide = false;
    const std::size_t length = ReadStringLength(wide);
    if (!wide) {
        const std::vector<std::uint8_t> bytes = ReadBytes(length);
        return std::string(bytes.begin(), bytes.end());
    }
    const std::vector<std::uint8_t> bytes = ReadBytes(length * 2);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        // A high surrogate followed by a low one, recognized by the next unit's high byte 0xDC to
        // 0xDF; i + 1 < length keeps that index inside the block. The units 0xD83D 0xDE00 thus
        // give a single '?', while a lone surrogate goes through the code-page lookup like other
        // units.
        const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < length && bytes[2 * i + 3] >= 0xDC &&
                          bytes[2 * i + 3] < 0xE0;
        // A character outside the 16-bit range is one '?', not two.
        if (pair)
            ++i;
        const int byte = pair ? -1 : velloran::text::Cp1252ByteFor(c);
        text += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return text;
}

void CArchive::WriteTime(std::int64_t seconds) {
    WriteUInt32(kTime64Marker);
    WriteInt64(seconds);
}

std::int64_t CArchive::ReadTime() {
    const std::uint32_t first = ReadUInt32();
    if (first == kTime64Marker)
        return ReadInt64();
    // The cast to signed keeps times before 1970 negative: 0xFFFFFFFF reads as -1, one second
    // before the epoch. The one old value that cannot be read this way is the marker's own bit
    // pattern.
    return static_cast<std::int32_t>(first);
}

void CArchive::WriteCount(std::size_t count) {
    CheckStoring();
    // 0xFFFF itself must take the long form, since ReadCount treats that word as the announcement
    // of 32 bits: 65534 is written in 2 bytes, 65535 in 6.
    if (count < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(count));
        return;
    }
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                "array too large");
    WriteWord(0xFFFF);
    WriteUInt32(static_cast<std::uint32_t>(count));
}

std::size_t CArchive::ReadCount() {
    const std::uint16_t word = ReadWord();
    if (word != 0xFFFF)
        return word;
    return ReadUInt32();
}

std::int32_t CArchive::ReadSchema(std::initializer_list<std::int32_t> accepted) {
    // The number is consumed before it is checked, so after a badSchema the archive stands behind
    // it.
    const std::int32_t schema = ReadInt32();
    CheckSchema(schema, accepted);
    return schema;
}

void CArchive::CheckSchema(std::int32_t schema, std::initializer_list<std::int32_t> accepted) {
    if (std::find(accepted.begin(), accepted.end(), schema) == accepted.end())
        CArchiveException::ThrowBadSchema(schema);
}
