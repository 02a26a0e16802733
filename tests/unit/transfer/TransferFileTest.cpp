// The local file of a transfer: line-end conversion of text transfers in
// both directions, the wire length an upload announces, and the local
// faults (a failed write, a source that shrinks under an upload) that must
// fail the file instead of passing for a copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "session/FTPTransferFile.h"

namespace {

namespace fs = std::filesystem;

class TransferFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/brisendal-transferfile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string Path(const std::string& name) const { return (m_dir / name).string(); }

  static void WriteRaw(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
  }
  static std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // What a download of the chunks leaves on disk.
  std::string Download(bool bText, const std::vector<std::string>& chunks, bool* pFault) {
    const std::string path = Path("down");
    CFTPTransferFile file(bText, pFault);
    EXPECT_TRUE(file.Open(path, plat::CFile::modeWrite | plat::CFile::modeCreate));
    for (const std::string& chunk : chunks) EXPECT_TRUE(file.Write(chunk.data(), chunk.size()));
    file.Close();
    return ReadRaw(path);
  }

  // What an upload of the file sends, read nRead bytes at a time, and the
  // length it announced first.
  std::string Upload(bool bText, const std::string& onDisk, size_t nRead, int64_t& nAnnounced,
                     bool* pFault) {
    const std::string path = Path("up");
    WriteRaw(path, onDisk);
    CFTPTransferFile file(bText, pFault);
    EXPECT_TRUE(file.Open(path, plat::CFile::modeRead));
    EXPECT_TRUE(file.Seek(0));
    nAnnounced = file.GetLength();
    std::string wire;
    std::vector<char> buf(nRead);
    for (;;) {
      const long long n = file.Read(buf.data(), buf.size());
      if (n <= 0) break;
      wire.append(buf.data(), static_cast<size_t>(n));
    }
    return wire;
  }

  fs::path m_dir;
};

TEST_F(TransferFileTest, TextDownloadTurnsCrLfIntoLf) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string disk;
  };
  const std::vector<Case> cases = {
      {"crlf lines", {"one\r\ntwo\r\n"}, "one\ntwo\n"},
      {"crlf split between chunks", {"one\r", "\ntwo"}, "one\ntwo"},
      {"lone cr kept", {"a\rb"}, "a\rb"},
      {"lone cr at a chunk end", {"a\r", "b"}, "a\rb"},
      {"cr held at the end is written on close", {"end\r"}, "end\r"},
      {"cr cr lf", {"x\r\r\ny"}, "x\r\ny"},
      {"cr cr lf split", {"x\r", "\r", "\ny"}, "x\r\ny"},
      {"lf alone stays", {"a\nb"}, "a\nb"},
      {"empty chunks", {"", "\r\n", "", "\r\n"}, "\n\n"},
  };
  for (const Case& c : cases) {
    bool bFault = false;
    EXPECT_EQ(Download(true, c.chunks, &bFault), c.disk) << c.name;
    EXPECT_FALSE(bFault) << c.name;
  }
  bool bFault = false;
  EXPECT_EQ(Download(false, {"bin\r\nary\r"}, &bFault), "bin\r\nary\r") << "binary passes through";
}

TEST_F(TransferFileTest, TextUploadSendsCrLfAndAnnouncesTheWireLength) {
  const std::string longLine(65535, 'x');  // a CR LF across the read-ahead buffer's end
  struct Case {
    const char* name;
    std::string disk;
    std::string wire;
  };
  const std::vector<Case> cases = {
      {"lf lines", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"crlf already", "one\r\ntwo", "one\r\ntwo"},
      {"empty lines", "\n\n", "\r\n\r\n"},
      {"lone cr", "a\rb", "a\rb"},
      {"empty file", "", ""},
      {"crlf across the buffer end", longLine + "\r\n" + "z\n", longLine + "\r\n" + "z\r\n"},
      {"lf at the buffer end", longLine + "x\n", longLine + "x\r\n"},
  };
  for (const Case& c : cases) {
    for (size_t nRead : {size_t{1}, size_t{2}, size_t{2048}}) {
      bool bFault = false;
      int64_t nAnnounced = -1;
      const std::string wire = Upload(true, c.disk, nRead, nAnnounced, &bFault);
      EXPECT_TRUE(wire == c.wire) << c.name << " read by " << nRead;
      EXPECT_EQ(nAnnounced, static_cast<int64_t>(c.wire.size())) << c.name;
      EXPECT_FALSE(bFault) << c.name << " read by " << nRead;
    }
  }
}

TEST_F(TransferFileTest, TextRoundTripRestoresLfFiles) {
  std::mt19937 rng(7);
  std::string text;
  for (int i = 0; i < 200000; ++i) {
    const int r = static_cast<int>(rng() % 20);
    text.push_back(r == 0 ? '\n' : static_cast<char>('a' + r));
  }
  bool bFault = false;
  int64_t nAnnounced = 0;
  const std::string wire = Upload(true, text, 2048, nAnnounced, &bFault);
  EXPECT_EQ(wire.find("\n\n"), std::string::npos);
  // The wire goes back in chunks whose ends fall between CR and LF.
  std::vector<std::string> chunks;
  for (size_t at = 0; at < wire.size(); at += 4093) chunks.push_back(wire.substr(at, 4093));
  EXPECT_TRUE(Download(true, chunks, &bFault) == text);
  EXPECT_FALSE(bFault);
}

TEST_F(TransferFileTest, TextFilesSeekOnlyToTheirStart) {
  WriteRaw(Path("seek"), "a\nb\n");
  CFTPTransferFile file(true, nullptr);
  ASSERT_TRUE(file.Open(Path("seek"), plat::CFile::modeRead));
  char buf[8];
  ASSERT_EQ(file.Read(buf, 3), 3);
  EXPECT_FALSE(file.Seek(1)) << "a wire offset is not a file offset";
  ASSERT_TRUE(file.Seek(0));
  ASSERT_EQ(file.Read(buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), "a\r\nb\r\n");
}

TEST_F(TransferFileTest, LocalFaultsAreRecorded) {
  // A write that fails (a full disk) is remembered, whether it fails at
  // once (more than the write-behind buffer holds), when the buffer is
  // written out on a seek, or on close.
  if (fs::exists("/dev/full")) {
    for (bool bText : {false, true}) {
      for (size_t nSize : {size_t{10}, size_t{200000}}) {
        for (bool bSeek : {false, true}) {
          bool bFault = false;
          CFTPTransferFile file(bText, &bFault);
          ASSERT_TRUE(file.Open("/dev/full", plat::CFile::modeWrite));
          const std::string data(nSize, 'x');
          const bool bWritten = file.Write(data.data(), data.size());
          EXPECT_EQ(bWritten, nSize < 65536) << "only a full buffer is written at once";
          if (bSeek && bWritten) {
            EXPECT_FALSE(file.Seek(0)) << "the buffered bytes cannot be written";
          }
          file.Close();
          EXPECT_TRUE(bFault) << (bText ? "text " : "binary ") << nSize << (bSeek ? " seek" : "");
        }
      }
    }
  }
  // A source that shrinks after its length was announced ends early.
  for (bool bText : {false, true}) {
    bool bFault = false;
    const std::string path = Path(bText ? "shrink.txt" : "shrink.bin");
    WriteRaw(path, std::string(50000, 'y'));
    CFTPTransferFile file(bText, &bFault);
    ASSERT_TRUE(file.Open(path, plat::CFile::modeRead));
    ASSERT_EQ(file.GetLength(), 50000);
    ASSERT_EQ(truncate(path.c_str(), 20000), 0);
    char buf[4096];
    long long nTotal = 0;
    for (long long n; (n = file.Read(buf, sizeof buf)) > 0;) nTotal += n;
    EXPECT_EQ(nTotal, 20000);
    EXPECT_TRUE(bFault) << (bText ? "text" : "binary");
  }
  // A whole read is no fault; nor is a source that is read to its end.
  bool bFault = false;
  int64_t nAnnounced = 0;
  EXPECT_EQ(Upload(false, "abc", 1, nAnnounced, &bFault), "abc");
  EXPECT_FALSE(bFault);
  // A folder opened as a source cannot be read.
  CFTPTransferFile folder(false, &bFault);
  ASSERT_TRUE(folder.Open(m_dir.string(), plat::CFile::modeRead));
  char c;
  EXPECT_LT(folder.Read(&c, 1), 0);
  EXPECT_TRUE(bFault);
}

}  // namespace
