// Tests of permissions as an unprivileged user. Root writes into any folder
// and reads any file, so a test of "a folder without write permission" run
// as root (as CI runs) proves nothing. A test that checks permissions
// starts with
//
//   TEST_F(SomeTest, SomethingAboutPermissions) {
//     RUN_UNPRIVILEGED();
//     ... the test as any user would run it ...
//   }
//
// Run by an ordinary user the macro does nothing and the test runs in
// place. Run by root it runs this one test again in a child process as the
// user nobody (group nogroup, no supplementary groups) and ends the test
// here with the child's verdict: the child's output is printed, a failure
// there (or a child that could not start, or did not run the test) fails
// the test, a skip there skips it. The child runs SetUp, the body and
// TearDown itself, so everything the test makes belongs to nobody.
//
// The child gets a private folder owned by nobody as its HOME, TMPDIR and
// working folder (XDG_RUNTIME_DIR and XDG_CONFIG_HOME are unset); the test
// program is copied there first, so the folders above the build tree need
// not be open to nobody. A test that needs files of the source or build
// tree cannot rely on reading them there.
//
// RunUnprivileged() is the same step for any program (a window test that
// runs a part of itself again, say): argv[0] is copied and run with argv
// as nobody, and its output and exit status come back.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// The child's variable naming the file it creates once the test body runs
// unprivileged: the proof that the filter found the test.
inline constexpr char kUnprivilegedMarkVariable[] = "BRISENDAL_UNPRIVILEGED_MARK";

struct CUnprivilegedAccount {
  uid_t nUid = 65534;
  gid_t nGid = 65534;
};

// nobody and nogroup as this system names them (65534 where they are absent).
inline CUnprivilegedAccount UnprivilegedAccount() {
  CUnprivilegedAccount account;
  if (const passwd* pw = ::getpwnam("nobody")) {
    account.nUid = pw->pw_uid;
    account.nGid = pw->pw_gid;
  }
  if (const group* gr = ::getgrnam("nogroup")) account.nGid = gr->gr_gid;
  return account;
}

struct CUnprivilegedRun {
  bool bStarted = false;  // the child was set up and its program started
  int nExitStatus = -1;   // its exit status; -1 when it did not exit normally
  bool bMarked = false;   // it created the file named by the mark variable
  std::string strOutput;  // its standard output and error, interleaved
  std::string strError;   // why it could not be started
};

namespace detail {

inline std::string ErrnoText(const std::string& strWhat) {
  return strWhat + ": " + std::strerror(errno);
}

// The environment of the child: ours without the variables that name
// folders of the calling user, then the child's own.
inline std::vector<std::string> ChildEnvironment(const std::string& strHome,
                                                 const std::vector<std::string>& extra) {
  static const char* const kDropped[] = {"HOME=", "TMPDIR=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=",
                                         "BRISENDAL_UNPRIVILEGED_MARK="};
  std::vector<std::string> env;
  for (char** p = environ; p && *p; ++p) {
    const std::string strVar = *p;
    bool bDrop = false;
    for (const char* pszPrefix : kDropped) bDrop = bDrop || strVar.rfind(pszPrefix, 0) == 0;
    if (!bDrop) env.push_back(strVar);
  }
  env.push_back("HOME=" + strHome);
  env.push_back("TMPDIR=" + strHome);
  env.push_back(std::string(kUnprivilegedMarkVariable) + "=" + strHome + "/ran");
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

inline std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& str : strings) pointers.push_back(str.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace detail

// Runs argv as the unprivileged account (see the file comment). Root only:
// anybody else gets a result that did not start.
inline CUnprivilegedRun RunUnprivileged(std::vector<std::string> argv,
                                        const std::vector<std::string>& extraEnv = {}) {
  namespace fs = std::filesystem;
  CUnprivilegedRun run;
  if (::geteuid() != 0 || argv.empty()) {
    run.strError = "only root hands a run to the unprivileged account";
    return run;
  }
  const CUnprivilegedAccount account = UnprivilegedAccount();
  char szHome[] = "/tmp/brisendal-unprivileged-XXXXXX";
  if (!::mkdtemp(szHome)) {
    run.strError = detail::ErrnoText("cannot make a private folder");
    return run;
  }
  const std::string strHome = szHome;
  struct CRemoveHome {
    std::string strPath;
    ~CRemoveHome() {
      std::error_code ec;
      fs::remove_all(strPath, ec);
    }
  } removeHome{strHome};
  const std::string strProgram = strHome + "/" + fs::path(argv[0]).filename().string();
  std::error_code ec;
  fs::copy_file(argv[0], strProgram, ec);
  if (ec) {
    run.strError = "cannot copy " + argv[0] + ": " + ec.message();
    return run;
  }
  if (::chown(strHome.c_str(), account.nUid, account.nGid) != 0 ||
      ::chmod(strHome.c_str(), 0700) != 0 || ::chmod(strProgram.c_str(), 0755) != 0) {
    run.strError = detail::ErrnoText("cannot hand the private folder over");
    return run;
  }
  argv[0] = strProgram;
  std::vector<std::string> env = detail::ChildEnvironment(strHome, extraEnv);
  std::vector<char*> argvC = detail::CStrings(argv);
  std::vector<char*> envC = detail::CStrings(env);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    run.strError = detail::ErrnoText("pipe");
    return run;
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.strError = detail::ErrnoText("fork");
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (pid == 0) {
    // Only system calls from here on: the parent may have other threads.
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    if (::chdir(szHome) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(account.nGid) != 0 ||
        ::setuid(account.nUid) != 0 || ::geteuid() == 0 || ::getegid() == 0)
      ::_exit(126);
    ::execve(argvC[0], argvC.data(), envC.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.strOutput.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int nStatus = 0;
  while (::waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
  }
  run.nExitStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  run.bStarted = run.nExitStatus != 126 && run.nExitStatus != 127;
  if (!run.bStarted) run.strError = "could not become the unprivileged account or start " + argv[0];
  run.bMarked = ::access((strHome + "/ran").c_str(), F_OK) == 0;
  return run;
}

namespace detail {

inline void SkipLikeTheChild() { GTEST_SKIP() << "skipped in the unprivileged run"; }

}  // namespace detail

// See RUN_UNPRIVILEGED. True when the test has been run (root); false when
// it is to run here.
inline bool RerunUnprivileged() {
  if (::geteuid() != 0) {
    // The unprivileged child says that it got as far as the test body.
    if (const char* pszMark = std::getenv(kUnprivilegedMarkVariable)) {
      const int fd = ::open(pszMark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
    return false;
  }
  const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
  char szSelf[PATH_MAX + 1] = {};
  const ssize_t nSelf = ::readlink("/proc/self/exe", szSelf, PATH_MAX);
  if (!pInfo || nSelf <= 0) {
    ADD_FAILURE() << "cannot tell which test or program to run again";
    return true;
  }
  const std::string strTest = std::string(pInfo->test_suite_name()) + "." + pInfo->name();
  const CUnprivilegedRun run =
      RunUnprivileged({std::string(szSelf, static_cast<size_t>(nSelf)),
                       "--gtest_filter=" + strTest, "--gtest_color=no"});
  std::printf("----- %s as the unprivileged user -----\n%s----- end of the unprivileged run -----\n",
              strTest.c_str(), run.strOutput.c_str());
  std::fflush(stdout);
  if (!run.bStarted) {
    ADD_FAILURE() << "the unprivileged run did not start: " << run.strError;
  } else if (!run.bMarked) {
    ADD_FAILURE() << "the unprivileged run did not reach the test body of " << strTest;
  } else if (run.nExitStatus != 0) {
    ADD_FAILURE() << strTest << " failed as the unprivileged user (its output is above)";
  } else if (run.strOutput.find("[  SKIPPED ]") != std::string::npos) {
    detail::SkipLikeTheChild();
  }
  return true;
}

}  // namespace testsupport

// The first statement of a test that checks permissions (see above).
#define RUN_UNPRIVILEGED()                                \
  do {                                                    \
    if (::testsupport::RerunUnprivileged()) return;       \
  } while (0)
