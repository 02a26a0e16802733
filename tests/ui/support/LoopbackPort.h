// A TCP port on 127.0.0.1 that the test holds while the object lives, so
// that no other program takes it meanwhile: bound only, a connect to it is
// refused; listening, a connect is taken by the system and then hears
// nothing (a server that never greets).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace uitest {

class CLoopbackPort {
 public:
  explicit CLoopbackPort(bool bListen) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLen = sizeof addr;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        (bListen && ::listen(m_fd, 4) != 0) ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0)
      return;
    m_nPort = ntohs(addr.sin_port);
  }
  ~CLoopbackPort() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CLoopbackPort(const CLoopbackPort&) = delete;
  CLoopbackPort& operator=(const CLoopbackPort&) = delete;
  // 0 when no port could be had.
  uint16_t Port() const { return m_nPort; }

 private:
  int m_fd = -1;
  uint16_t m_nPort = 0;
};

}  // namespace uitest
