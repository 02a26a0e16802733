// The control connection's reply framing: lines ended by CR, LF, CR LF or
// LF CR, empty lines ignored, multi-line replies completed only by a line
// whose code is followed by a blank (or nothing), and replies split over
// reads at any byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/FTPCtrlSocket.h"

namespace {

// One completed reply as the framer hands it out: its lines without their line ends, and the code
// of the line that completed it.
struct Reply {
  std::vector<std::string> lines;
  uint16_t nCode;
  bool operator==(const Reply& other) const { return lines == other.lines && nCode == other.nCode; }
};

// Lets a failed comparison print the code and the quoted lines. It has to be in the namespace of
// Reply for the test library to find it.
std::ostream& operator<<(std::ostream& os, const Reply& reply) {
  os << reply.nCode << " {";
  for (const auto& line : reply.lines) os << '"' << line << "\" ";
  return os << "}";
}

// Feeds the bytes in pieces cut at the given offsets.
std::vector<Reply> Frame(const std::string& strBytes, const std::vector<size_t>& cuts,
                         CFTPCtrlSocket::CReplyFramer* pFramer = nullptr) {
  // Used when the caller passes no framer, so that each call starts empty. A caller that passes
  // its own keeps the unfinished text from one call to the next.
  CFTPCtrlSocket::CReplyFramer local;
  CFTPCtrlSocket::CReplyFramer& framer = pFramer ? *pFramer : local;
  std::vector<Reply> replies;
  auto sink = [&](std::vector<std::string>&& lines, uint16_t nCode) {
    replies.push_back(Reply{std::move(lines), nCode});
  };
  size_t nFrom = 0;
  // The cuts must be in ascending order and not past the end, because the piece length is an
  // unsigned difference. For "250 ok\r" a cut at 3 feeds "250" and then " ok\r".
  for (size_t nCut : cuts) {
    framer.Feed(strBytes.data() + nFrom, nCut - nFrom, sink);
    nFrom = nCut;
  }
  // Feeds what follows the last cut. Without cuts that is the whole text, and with a cut at the
  // very end it is a read of zero bytes, which must change nothing.
  framer.Feed(strBytes.data() + nFrom, strBytes.size() - nFrom, sink);
  return replies;
}

// An empty expected list means that the bytes complete no reply, not that the case goes unchecked.
struct FramingCase {
  const char* pName;
  std::string strBytes;
  std::vector<Reply> expected;
};

const std::vector<FramingCase>& Cases() {
  // The completing line decides the code, even against the first line: "220-hello" followed by
  // "421 no" is one reply with 421. Lines without a valid code are kept as text, so "600 odd"
  // waits for "200 done". The case with a NUL gives its lengths explicitly, since a plain literal
  // would end at the NUL; its 10 bytes stop at the CR.
  static const std::vector<FramingCase> cases = {
      {"crlf multi-line with a code-less line",
       "220-Welcome\r\nplease behave\r\n220 ready\r\n",
       {{{"220-Welcome", "please behave", "220 ready"}, 220}}},
      {"lf only", "220-Welcome\nplease behave\n220 ready\n",
       {{{"220-Welcome", "please behave", "220 ready"}, 220}}},
      {"lf cr", "331 need password\n\r230 in\n\r",
       {{{"331 need password"}, 331}, {{"230 in"}, 230}}},
      {"cr only", "250 ok\r257 \"/x\" made\r", {{{"250 ok"}, 250}, {{"257 \"/x\" made"}, 257}}},
      {"code alone completes", "226\r\n", {{{"226"}, 226}}},
      {"empty lines are ignored", "\r\n\r\n\n\r\r200 fine\r\n\r\n", {{{"200 fine"}, 200}}},
      {"600 carries no code", "600 odd\r\n200 done\r\n", {{{"600 odd", "200 done"}, 200}}},
      {"letters carry no code", "abc def\r\n150 go\r\n", {{{"abc def", "150 go"}, 150}}},
      {"0xx carries no code", "099 zero\r\n221 bye\r\n", {{{"099 zero", "221 bye"}, 221}}},
      {"code with other fourth char continues", "230-a\r\n230x b\r\n230 c\r\n",
       {{{"230-a", "230x b", "230 c"}, 230}}},
      {"inner line with a different code completes", "220-hello\r\n421 no\r\n",
       {{{"220-hello", "421 no"}, 421}}},
      {"two digits only carry no code", "22\r\n22 x\r\n200 y\r\n", {{{"22", "22 x", "200 y"}, 200}}},
      {"no completing line yet", "220-still coming\r\nmore\r\n", {}},
      {"tabs and NUL kept inside the line", std::string("200 a\tb\0c\r\n", 10),
       {{{std::string("200 a\tb\0c", 9)}, 200}}},
  };
  return cases;
}

}  // namespace

TEST(ReplyFramer, FramesEveryCaseInOneRead) {
  for (const FramingCase& c : Cases()) EXPECT_EQ(Frame(c.strBytes, {}), c.expected) << c.pName;
}

TEST(ReplyFramer, FramesEveryCaseSplitAtEveryByteBoundary) {
  for (const FramingCase& c : Cases()) {
    // Runs from 0 to the size inclusive, so the first or the last read can be empty. Some cuts
    // fall between CR and LF, where the LF at the start of the second read must not count as
    // another line.
    for (size_t nCut = 0; nCut <= c.strBytes.size(); ++nCut)
      EXPECT_EQ(Frame(c.strBytes, {nCut}), c.expected) << c.pName << " cut at " << nCut;
    // One byte per read.
    std::vector<size_t> cuts;
    // The cuts 1 to size - 1 make pieces of one byte each: the five bytes of "226\r\n" get four
    // cuts and five reads.
    for (size_t i = 1; i < c.strBytes.size(); ++i) cuts.push_back(i);
    EXPECT_EQ(Frame(c.strBytes, cuts), c.expected) << c.pName << " byte by byte";
  }
}

TEST(ReplyFramer, KeepsAnUnfinishedReplyForTheNextRead) {
  // Shared by both Frame calls below, which makes them two reads of the same connection.
  CFTPCtrlSocket::CReplyFramer framer;
  EXPECT_TRUE(Frame("220-Welcome\r\nplease", {}, &framer).empty());
  // Finished lines of an open reply wait in m_replyBuffer, and the line still without an end waits
  // in m_strLine.
  EXPECT_EQ(framer.m_replyBuffer, std::vector<std::string>{"220-Welcome"});
  EXPECT_EQ(framer.m_strLine, "please");
  // The first bytes continue the waiting "please", so the joined line is "please behave". The same
  // read also holds a second complete reply, which must be handed out separately.
  const std::vector<Reply> replies = Frame(" behave\r\n220 ready\r\n150 next\r\n", {}, &framer);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0], (Reply{{"220-Welcome", "please behave", "220 ready"}, 220}));
  EXPECT_EQ(replies[1], (Reply{{"150 next"}, 150}));
  // Both stores have to be empty after a completed reply, or its text would turn up at the start
  // of the next one.
  EXPECT_TRUE(framer.m_replyBuffer.empty());
  EXPECT_TRUE(framer.m_strLine.empty());
}

TEST(ReplyFramer, LineCodeRules) {
  struct Row {
    const char* pLine;
    bool bHasCode;
    uint16_t nCode;
    bool bCompletes;
  };
  // A code is three digits from 100 to 599 at the very start of the line. It completes a reply
  // only if nothing or a blank follows, so "226\tx" has a code but does not complete.
  const Row rows[] = {
      {"226", true, 226, true},       {"226 ", true, 226, true},     {"226-x", true, 226, false},
      {"550 no", true, 550, true},    {"100 x", true, 100, true},    {"599", true, 599, true},
      {"600 x", false, 0, false},     {"000 x", false, 0, false},    {"2a6 x", false, 0, false},
      {"22", false, 0, false},        {"", false, 0, false},         {" 226 x", false, 0, false},
      {"226\tx", true, 226, false},
  };
  for (const Row& row : rows) {
    // Start values that expose an output left unwritten: 99 is the code of no row, and true is
    // wrong for "226-x" and "226\tx".
    uint16_t nCode = 99;
    bool bCompletes = true;
    EXPECT_EQ(CFTPCtrlSocket::CReplyFramer::LineCode(row.pLine, nCode, bCompletes), row.bHasCode)
        << row.pLine;
    // For a line without a code only the return value is checked, so callers should not rely on
    // the two outputs.
    if (row.bHasCode) {
      EXPECT_EQ(nCode, row.nCode) << row.pLine;
      EXPECT_EQ(bCompletes, row.bCompletes) << row.pLine;
    }
  }
}

namespace {

using CReplyFramer = CFTPCtrlSocket::CReplyFramer;

// "250-" + fill, "250 " + fill, or plain fill lines, each ended by CR LF.
std::string Lines(const std::string& strFirst, size_t nMiddle, const std::string& strMiddle,
                  const std::string& strLast) {
  // The result has nMiddle + 2 lines, which is why the cases below pass kLines - 2 to reach the
  // limit exactly.
  std::string strOut = strFirst + "\r\n";
  for (size_t i = 0; i < nMiddle; ++i) strOut += strMiddle + "\r\n";
  return strOut + strLast + "\r\n";
}

struct LimitCase {
  const char* pName;
  std::string strBytes;
  std::vector<std::pair<size_t, uint16_t>> expected;  // lines and code of each reply handed out
  bool bOverflow;
  const char* pszLimit = "";  // the limit the report names
};

constexpr const char* kLineLimit = "a reply line longer than 65536 characters";
constexpr const char* kLinesLimit = "a reply of more than 10000 lines";
constexpr const char* kBytesLimit = "a reply of more than 4 MiB";

std::vector<LimitCase> LimitCases() {
  const size_t kLine = CReplyFramer::kMaxLineBytes;
  const size_t kLines = CReplyFramer::kMaxReplyLines;
  const std::string strFullLine(kLine, 'x');
  return {
      {"a line of the largest size", "257 " + std::string(kLine - 4, 'x') + "\r\n", {{1, 257}}, false},
      {"a line one character longer", "257 " + std::string(kLine - 3, 'x') + "\r\n", {}, true, kLineLimit},
      {"a line that never ends", std::string(kLine + 1, 'x'), {}, true, kLineLimit},
      {"a reply before an endless line is still handed out",
       "200 ok\r\n" + std::string(kLine + 1, 'x'), {{1, 200}}, true, kLineLimit},
      {"a reply of the most lines", Lines("250-a", kLines - 2, "a", "250 end"), {{kLines, 250}}, false},
      {"a reply of one line more", Lines("250-a", kLines - 1, "a", "250 end"), {}, true, kLinesLimit},
      {"lines without a code count too", Lines("x", kLines, "x", "250 end"), {}, true, kLinesLimit},
      {"a reply of the most characters",
       Lines("250-" + std::string(kLine - 4, 'x'), 62, strFullLine, "250 " + std::string(kLine - 4, 'x')),
       {{64, 250}}, false},
      {"a reply one character past the most characters",
       Lines("250-" + std::string(kLine - 4, 'x'), 63, strFullLine, "250 x"), {}, true, kBytesLimit},
      {"the limits hold per reply",
       Lines("250-a", kLines - 2, "a", "250 end") + Lines("226-b", kLines - 2, "b", "226 end"),
       {{kLines, 250}, {kLines, 226}}, false},
      {"empty lines do not count", Lines("250-a", kLines + 5, "", "250 b"), {{2, 250}}, false},
      {"nothing is taken after an overflow", std::string(kLine + 1, 'x') + "\r\n200 ok\r\n", {}, true, kLineLimit},
  };
}

}  // namespace

// A server that sends a longer line or reply than one reply may hold makes
// the framer stop: it hands out nothing more and keeps nothing, so such a
// server cannot grow the client's memory. Fed in the control socket's read
// size and in one piece.
TEST(ReplyFramer, LimitsOfOneReply) {
  for (const LimitCase& c : LimitCases()) {
    for (const size_t nPiece : {size_t{1024}, c.strBytes.size()}) {
      CReplyFramer framer;
      std::vector<std::pair<size_t, uint16_t>> replies;
      auto sink = [&](std::vector<std::string>&& lines, uint16_t nCode) {
        replies.emplace_back(lines.size(), nCode);
      };
      for (size_t nFrom = 0; nFrom < c.strBytes.size(); nFrom += nPiece)
        framer.Feed(c.strBytes.data() + nFrom, std::min(nPiece, c.strBytes.size() - nFrom), sink);
      EXPECT_EQ(replies, c.expected) << c.pName << ", pieces of " << nPiece;
      EXPECT_EQ(framer.Overflowed(), c.bOverflow) << c.pName << ", pieces of " << nPiece;
      EXPECT_STREQ(framer.OverflowText(), c.pszLimit) << c.pName << ", pieces of " << nPiece;
      if (c.bOverflow) {
        EXPECT_TRUE(framer.m_strLine.empty()) << c.pName;
        EXPECT_TRUE(framer.m_replyBuffer.empty()) << c.pName;
        EXPECT_EQ(framer.Feed("200 ok\r\n", 8, sink), 0u) << c.pName << ": nothing after the overflow";
      }
    }
  }
}
