// A TCP listener on a free port of 127.0.0.1 that records what reaches it, for tests that must
// show that a page sends nothing anywhere. It serves on a thread of its own and stops by itself
// after a while, even when the test never lets it go.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace pevrana::testing {

class TLoopbackListener {
 public:
  // Reply, when given, is sent back on every connection (a whole HTTP response); without one the
  // connection is closed unanswered.
  explicit TLoopbackListener(std::string Reply = {}) : FReply(std::move(Reply)) {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(FSocket, Backlog) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (FSocket >= 0) ::close(FSocket);
      throw std::runtime_error("no loopback listener");
    }
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~TLoopbackListener() {
    FStop = true;
    FThread.join();
    ::close(FSocket);
  }
  TLoopbackListener(const TLoopbackListener&) = delete;
  TLoopbackListener& operator=(const TLoopbackListener&) = delete;

  int Port() const { return FPort; }
  // The beginning of every connection received so far (empty when nothing was sent on it).
  std::vector<std::string> Received() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FReceived;
  }

 private:
  static constexpr int Backlog = 16;
  static constexpr int PollMilliseconds = 100;
  static constexpr size_t RecordedBytes = 200;
  static constexpr std::chrono::seconds Lifetime{150};

  void Serve() {
    const auto end = std::chrono::steady_clock::now() + Lifetime;
    while (!FStop && std::chrono::steady_clock::now() < end) {
      pollfd waiting{FSocket, POLLIN, 0};
      if (::poll(&waiting, 1, PollMilliseconds) <= 0) continue;
      const int connection = ::accept(FSocket, nullptr, nullptr);
      if (connection < 0) continue;
      std::string start(RecordedBytes, '\0');
      pollfd incoming{connection, POLLIN, 0};
      ssize_t got = 0;
      if (::poll(&incoming, 1, PollMilliseconds * 5) > 0) {
        got = ::recv(connection, start.data(), start.size(), 0);
      }
      start.resize(got > 0 ? static_cast<size_t>(got) : 0);
      if (!FReply.empty()) ::send(connection, FReply.data(), FReply.size(), MSG_NOSIGNAL);
      ::close(connection);
      std::lock_guard<std::mutex> lock(FMutex);
      FReceived.push_back(start.substr(0, start.find('\n')));
    }
  }

  std::string FReply;
  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  mutable std::mutex FMutex;
  std::vector<std::string> FReceived;
  std::thread FThread;
};

}  // namespace pevrana::testing
