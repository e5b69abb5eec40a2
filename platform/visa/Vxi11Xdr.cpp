/*
 * Each routine passes one message's fields to libtirpc in wire order, and the stream's x_op
 * decides whether a field is written or read. The first field that fails ends the routine with
 * FALSE, by which time a decode may already have filled the earlier ones. Link creation and write
 * requests are only encoded and read replies only decoded, because those three work on memory the
 * caller owns.
 */
#include "platform/visa/Vxi11Xdr.h"

namespace velloran::visa::vxi11 {
namespace {

constexpr u_int kMaxDeviceName = 256;

bool_t i32(XDR* x, std::int32_t* v) {
    return xdr_int(x, v);
}
bool_t u32(XDR* x, std::uint32_t* v) {
    return xdr_u_int(x, v);
}

} // namespace

bool_t xdrCreateLinkParms(XDR* x, CreateLinkParms* p) {
    bool_t lock = p->lockDevice ? TRUE : FALSE;
    if (!i32(x, &p->clientId) || !xdr_bool(x, &lock) || !u32(x, &p->lockTimeout))
        return FALSE;
    p->lockDevice = lock != FALSE;
    // Freeing would hand the string's own buffer to free(), and decoding could write past its end.
    if (x->x_op != XDR_ENCODE)
        return FALSE; // the client only sends these
    // xdr_string stops at the first NUL and fails for a name longer than kMaxDeviceName.
    char* name = p->device.data();
    return xdr_string(x, &name, kMaxDeviceName);
}

bool_t xdrCreateLinkResp(XDR* x, CreateLinkResp* p) {
    u_short port = p->abortPort;
    if (!i32(x, &p->error) || !i32(x, &p->lid) || !xdr_u_short(x, &port) ||
        !u32(x, &p->maxRecvSize))
        return FALSE;
    p->abortPort = port;
    return TRUE;
}

bool_t xdrWriteParms(XDR* x, WriteParms* p) {
    if (x->x_op != XDR_ENCODE)
        return FALSE;
    char* data = const_cast<char*>(p->data); // only read while encoding
    u_int size = p->size;
    // ~0u sets no upper limit. xdr_bytes sends a length and then the data padded to four bytes, so
    // 5 bytes take 4 + 8 = 12.
    return i32(x, &p->lid) && u32(x, &p->ioTimeout) && u32(x, &p->lockTimeout) &&
           i32(x, &p->flags) && xdr_bytes(x, &data, &size, ~0u);
}

bool_t xdrWriteResp(XDR* x, WriteResp* p) {
    return i32(x, &p->error) && u32(x, &p->size);
}

bool_t xdrReadParms(XDR* x, ReadParms* p) {
    return i32(x, &p->lid) && u32(x, &p->requestSize) && u32(x, &p->ioTimeout) &&
           u32(x, &p->lockTimeout) && i32(x, &p->flags) && xdr_char(x, &p->termChar);
}

bool_t xdrReadResp(XDR* x, ReadResp* p) {
    if (x->x_op != XDR_DECODE)
        return FALSE;
    if (!i32(x, &p->error) || !i32(x, &p->reason) || !u32(x, &p->size))
        return FALSE;
    // Must come before xdr_opaque, which writes as many bytes as it is told: size 1025 with
    // capacity 1024 ends here.
    if (p->size > p->capacity)
        return FALSE;
    return p->size == 0 || xdr_opaque(x, p->data, p->size);
}

bool_t xdrReadStbResp(XDR* x, ReadStbResp* p) {
    u_char stb = p->stb;
    if (!i32(x, &p->error) || !xdr_u_char(x, &stb))
        return FALSE;
    p->stb = stb;
    return TRUE;
}

// The lock time-out goes before the I/O time-out here, the reverse of the write and read requests.
bool_t xdrGenericParms(XDR* x, GenericParms* p) {
    return i32(x, &p->lid) && i32(x, &p->flags) && u32(x, &p->lockTimeout) && u32(x, &p->ioTimeout);
}

bool_t xdrLockParms(XDR* x, LockParms* p) {
    return i32(x, &p->lid) && i32(x, &p->flags) && u32(x, &p->lockTimeout);
}

bool_t xdrInt(XDR* x, std::int32_t* p) {
    return i32(x, p);
}

bool_t xdrUint(XDR* x, std::uint32_t* p) {
    return u32(x, p);
}

bool_t xdrPortmapParms(XDR* x, PortmapParms* p) {
    return u32(x, &p->program) && u32(x, &p->version) && u32(x, &p->protocol) && u32(x, &p->port);
}

} // namespace velloran::visa::vxi11
