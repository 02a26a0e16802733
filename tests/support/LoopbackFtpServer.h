// A tiny FTP server on 127.0.0.1 for session tests, run on a thread of its
// own with plain POSIX sockets. Each accepted control connection is handed
// to the test's script; helpers answer the usual login and listing
// commands. Every wait is bounded, and the server ends by itself after its
// last connection or when stopped.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CLoopbackFtpServer {
 public:
  class CConn {
   public:
    explicit CConn(int fd, CLoopbackFtpServer& server) : m_fd(fd), m_server(server) {}
    ~CConn();
    bool Send(const std::string& strBytes);
    // The next command line without CR LF; nothing once the client closed
    // or after the guard time.
    std::optional<std::string> ReadLine();
    void Close();
    // Bytes the client has sent that nobody has read yet.
    size_t Unread() const;
    // Answers the usual commands until the client closes, calling the hook
    // first: a hook that returns true has answered the line itself.
    void Serve(const std::function<bool(CConn&, const std::string&)>& hook = nullptr);
    // The standard answer to one command line.
    void Answer(const std::string& strLine);
    std::string m_strListing =
        "-rw-r--r--   1 ann  ann          5 Jan  1  2020 a.txt\r\n"
        "drwxr-xr-x   2 ann  ann       4096 Jan  1  2020 pub\r\n";
    // What RETR sends, whatever file it names.
    std::string m_strFileData = "hello";

    // Takes the passive data connection the client made (after PASV);
    // -1 when none came.
    int AcceptData();

   private:
    // The bytes over the passive data connection, then 150 and 226; 425
    // when no data connection came.
    void SendOverData(const std::string& strBytes);

    int m_fd;
    int m_nDataListen = -1;
    std::string m_strPending;
    CLoopbackFtpServer& m_server;
  };

  using Script = std::function<void(CConn&)>;
  // Listens at once; serves up to nConnections connections with the script.
  CLoopbackFtpServer(Script script, int nConnections = 1);
  ~CLoopbackFtpServer();
  uint16_t Port() const { return m_nPort; }
  void Stop();

  std::vector<std::string> Commands();
  // The bytes each STOR stored, by the path it named.
  std::map<std::string, std::string> Stored();
  std::vector<std::chrono::steady_clock::time_point> AcceptTimes();
  int Accepted() const { return m_nAccepted; }

  static constexpr std::chrono::seconds kGuard{15};

 private:
  friend class CConn;
  void Run(int nConnections);
  void Record(const std::string& strLine);
  void RecordStored(const std::string& strPath, const std::string& strData);
  std::map<std::string, std::string> m_stored;
  Script m_script;
  int m_nListen = -1;
  uint16_t m_nPort = 0;
  std::atomic<bool> m_bStop{false};
  std::atomic<int> m_nAccepted{0};
  std::mutex m_mutex;
  std::vector<std::string> m_commands;
  std::vector<std::chrono::steady_clock::time_point> m_acceptTimes;
  std::thread m_thread;
};
