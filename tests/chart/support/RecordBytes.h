/*
 * Builds byte records by hand and runs objects through an archive, so that a test can compare
 * stored bytes with a known layout or load a damaged record. The append methods of RecordBytes
 * return the object itself, so calls chain in record order. Store and Load both call the object's
 * Serialize; the constructor chosen for the archive sets the direction.
 */
#pragma once
// Records written by hand from their layouts, and helpers to store and load an object
// through an archive.

#include "model/archive/Archive.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct RecordBytes {
    std::vector<std::uint8_t> b;
    RecordBytes& I32(std::int32_t v) {
        // Lowest byte first, whatever the host's order: 17 becomes 11 00 00 00 in hex.
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
        return *this;
    }
    RecordBytes& W(std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    RecordBytes& B(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Copied in the host's own byte order, unlike I32 and W, which shift the bytes out.
    RecordBytes& D(double d) {
        std::uint8_t x[8];
        std::memcpy(x, &d, 8);
        b.insert(b.end(), x, x + 8);
        return *this;
    }
    // A text shorter than 255 bytes: one length byte, then the bytes.
    RecordBytes& S(const std::string& s) {
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    RecordBytes& Raw(const std::vector<std::uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

template <class T> std::vector<std::uint8_t> Store(T& object) {
    std::vector<std::uint8_t> out;
    {
        CArchive ar(out);
        object.Serialize(ar);
        ar.Flush();
    }
    return out;
}

template <class T> void Load(T& object, const std::vector<std::uint8_t>& bytes) {
    CArchive ar(bytes.data(), bytes.size());
    object.Serialize(ar);
}
