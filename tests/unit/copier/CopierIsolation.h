// Runs one part of a copier test in a child process that is set up the way
// the test needs it, and hands a text back to the parent, which checks it:
// - as an unprivileged user: root ignores permission bits, so a test of a
//   folder that cannot be listed or written proves nothing when the suite
//   runs as root (it does in CI);
// - with a folder mounted read-only (a bind mount in a private mount
//   namespace), the way a CD or a write-protected stick is mounted.
// The child never touches the test framework; when it cannot set itself up
// it says why, and the test is skipped with that reason.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace qctest {

struct CChildResult {
  bool bRan = false;     // the body ran to its end
  std::string strSkip;   // why the child could not be set up (bRan false)
  std::string strError;  // the child ended without an answer (bRan false)
  std::string strOut;    // what the body returned
};

// fnSetup runs first in the child and returns an empty text when ready, or
// the reason it cannot be; fnBody then runs and its text comes back.
inline CChildResult RunInChild(const std::function<std::string()>& fnSetup,
                               const std::function<std::string()>& fnBody) {
  CChildResult result;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.strError = "pipe failed";
    return result;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    result.strError = "fork failed";
    return result;
  }
  if (pid == 0) {
    ::close(fds[0]);
    std::string strAnswer;
    try {
      const std::string strSkip = fnSetup();
      strAnswer = strSkip.empty() ? "O" + fnBody() : "S" + strSkip;
    } catch (const std::exception& e) {
      strAnswer = std::string("E") + e.what();
    } catch (...) {
      strAnswer = "Eunknown exception";
    }
    for (size_t nDone = 0; nDone < strAnswer.size();) {
      const ssize_t n = ::write(fds[1], strAnswer.data() + nDone, strAnswer.size() - nDone);
      if (n <= 0) break;
      nDone += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string strAnswer;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    strAnswer.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int nStatus = 0;
  while (::waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0 || strAnswer.empty()) {
    result.strError = "the child process ended without an answer";
  } else if (strAnswer[0] == 'S') {
    result.strSkip = strAnswer.substr(1);
  } else if (strAnswer[0] == 'E') {
    result.strError = "exception in the child: " + strAnswer.substr(1);
  } else {
    result.bRan = true;
    result.strOut = strAnswer.substr(1);
  }
  return result;
}

// Setup: become the user "nobody" when running as root (a process that is
// not root already is unprivileged). Its temporary folder must be one it can
// write to.
inline std::string BecomeUnprivileged() {
  if (::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)
      return std::string("cannot drop root privileges: ") + std::strerror(errno);
    if (::geteuid() == 0 || ::setuid(0) == 0) return "root privileges were not dropped";
  }
  std::error_code ec;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  if (ec || ::access(tmp.c_str(), W_OK | X_OK) != 0) ::setenv("TMPDIR", "/tmp", 1);
  return {};
}

namespace detail {

inline bool WriteProcFile(const char* pszPath, const std::string& strText) {
  const int fd = ::open(pszPath, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool bOk = ::write(fd, strText.data(), strText.size()) == static_cast<ssize_t>(strText.size());
  ::close(fd);
  return bOk;
}

// A mount namespace of our own; without root, inside a user namespace in
// which we are root (what `unshare -rm` does).
inline std::string EnterMountNamespace() {
  if (::geteuid() == 0) {
    if (::unshare(CLONE_NEWNS) == 0) return {};
    return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
  }
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
    return std::string("unshare(CLONE_NEWUSER | CLONE_NEWNS): ") + std::strerror(errno);
  WriteProcFile("/proc/self/setgroups", "deny");
  if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return "cannot map the user into its namespace";
  return {};
}

}  // namespace detail

// Setup: mount strFolder over itself read-only, seen by this process alone.
inline std::function<std::string()> MountReadOnly(const std::string& strFolder) {
  return [strFolder] {
    if (std::string strWhy = detail::EnterMountNamespace(); !strWhy.empty()) return strWhy;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("cannot make the mounts private: ") + std::strerror(errno);
    if (::mount(strFolder.c_str(), strFolder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
      return std::string("bind mount: ") + std::strerror(errno);
    if (::mount(nullptr, strFolder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return std::string("read-only remount: ") + std::strerror(errno);
    struct statvfs fs {};
    if (::statvfs(strFolder.c_str(), &fs) != 0 || !(fs.f_flag & ST_RDONLY)) return std::string("the mount is not read-only");
    return std::string();
  };
}

}  // namespace qctest
