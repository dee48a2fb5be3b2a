/*
 * Delivers one message to another program over a fresh abstract UNIX socket and waits for its
 * answer. SendOutsideWindowMessage reduces the outcome to a bool; SendOutsideWindowMessageWithin
 * does the work, going through connect, a check of the listener's user, one send and one receive,
 * and returning at the first step that fails. Nothing is kept between calls, as the socket belongs
 * to a local object that closes it on every return.
 */
#include "platform/system/outside_window.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace platform::system {
namespace {

// Shifts rather than a memory copy fix the byte order whatever the host's own is: 0x0102 becomes
// 02 01 and six zero bytes.
void PutLittleEndian(std::uint8_t* out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetLittleEndian(const std::uint8_t* in) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

// Owns the descriptor and cannot be copied, so it is closed once. SOCK_SEQPACKET keeps record
// boundaries, which lets one send and one recv each stand for a whole record.
class CSocket {
public:
    CSocket() : m_fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0)) {}
    ~CSocket() {
        if (m_fd >= 0)
            close(m_fd);
    }
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

// For user 1000, window 0x1A2B gives "veltorun-window.1000.1a2b".
std::string OutsideWindowAddress(WindowHandle window) {
    char number[32];
    std::snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(window));
    return "veltorun-window." + std::to_string(static_cast<unsigned long>(geteuid())) + "." + number;
}

bool SendOutsideWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t first,
                              std::int64_t second, std::int64_t* result) {
    return SendOutsideWindowMessageWithin(window, message, first, second, kOutsideWindowTimeoutMs, result) ==
           OutsideSendResult::kDelivered;
}

OutsideSendResult SendOutsideWindowMessageWithin(WindowHandle window, std::uint32_t message,
                                                 std::uint64_t first, std::int64_t second, int timeoutMs,
                                                 std::int64_t* result) {
    if (window == kNoWindow)
        return OutsideSendResult::kNoListener;
    CSocket s;
    if (s.Fd() < 0)
        return OutsideSendResult::kFailed;
    // 1500 ms becomes 1 s and 500000 us. The send limit also bounds connect, so both are set
    // before it; a zero limit would mean waiting without end.
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = static_cast<suseconds_t>(timeoutMs % 1000) * 1000;
    setsockopt(s.Fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(s.Fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const std::string name = OutsideWindowAddress(window);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof address.sun_path)
        return OutsideSendResult::kNoListener;
    std::memcpy(address.sun_path + 1, name.data(), name.size());  // abstract: leading 0 byte
    // Every byte within the length counts in an abstract name, so passing the full structure size
    // would name a different socket.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    // EAGAIN means the listener's queue stayed full until the limit ran out: somebody listens but
    // does not take the connection.
    if (connect(s.Fd(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return errno == EAGAIN || errno == EINPROGRESS ? OutsideSendResult::kSilent
                                                       : OutsideSendResult::kNoListener;

    ucred peer{};
    socklen_t peerLength = sizeof peer;
    // An abstract name has no file permissions and another user may hold it, so the owner is
    // checked before any message byte leaves.
    if (getsockopt(s.Fd(), SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != geteuid()) {
        return OutsideSendResult::kNoListener;
    }

    std::uint8_t record[24];
    PutLittleEndian(record, message);
    PutLittleEndian(record + 8, first);
    PutLittleEndian(record + 16, static_cast<std::uint64_t>(second));
    ssize_t sent;
    do {
        // With MSG_NOSIGNAL a closed connection comes back as an error instead of a SIGPIPE that
        // would end the process.
        sent = send(s.Fd(), record, sizeof record, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof record))
        return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? OutsideSendResult::kSilent
                                                                     : OutsideSendResult::kFailed;

    std::uint8_t answer[8];
    ssize_t received;
    do {
        received = recv(s.Fd(), answer, sizeof answer, 0);
    } while (received < 0 && errno == EINTR);
    // A connection closed without an answer reads as 0 bytes and counts as kFailed, not kSilent.
    if (received != static_cast<ssize_t>(sizeof answer))
        return received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? OutsideSendResult::kSilent
                                                                         : OutsideSendResult::kFailed;
    if (result)
        *result = static_cast<std::int64_t>(GetLittleEndian(answer));
    return OutsideSendResult::kDelivered;
}

}  // namespace platform::system
