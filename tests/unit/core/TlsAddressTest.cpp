// The host address field's schemes, the file of trusted certificates and
// the fingerprints a user writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/Tls.h"
#include "session/FTPHostAddress.h"
#include "session/FTPTrustStore.h"

namespace {

// One row for ParseHostAddress. A row with bOk false is checked only for the refusal and its
// message, so its eMode, pszHost and nPort (Auto, "" and 0) are fillers that nothing compares.
struct CAddressCase {
  const char* pszName;
  // The text as typed in the field. Without a scheme it is taken whole, so "host:99" stays the
  // host, but text that starts with a bracket is still split: "[::1]:990" gives host "::1" and
  // port 990.
  const char* pszField;
  uint32_t nSitePort;
  bool bOk;
  ETlsMode eMode;
  const char* pszHost;
  uint32_t nPort;
};

TEST(HostAddress, SchemesChooseTheSecurity) {
  const CAddressCase cases[] = {
      {"bare host tries TLS", "ftp.example.org", 21, true, ETlsMode::Auto, "ftp.example.org", 21},
      {"bare host keeps the site port", "10.0.0.5", 2121, true, ETlsMode::Auto, "10.0.0.5", 2121},
      {"bare host is taken as written", "host:99", 21, true, ETlsMode::Auto, "host:99", 21},
      {"ftp is plain", "ftp://ftp.example.org", 21, true, ETlsMode::Plain, "ftp.example.org", 21},
      {"ftpes is explicit", "ftpes://ftp.example.org", 21, true, ETlsMode::Explicit, "ftp.example.org", 21},
      {"ftps is implicit on 990", "ftps://ftp.example.org", 21, true, ETlsMode::Implicit, "ftp.example.org", 990},
      {"ftps keeps a site port that was chosen", "ftps://h", 4990, true, ETlsMode::Implicit, "h", 4990},
      {"a port in the address wins", "ftps://h:21", 21, true, ETlsMode::Implicit, "h", 21},
      {"port in an ftpes address", "FTPES://H:2121", 21, true, ETlsMode::Explicit, "H", 2121},
      {"a path is ignored", "ftpes://h/pub/", 21, true, ETlsMode::Explicit, "h", 21},
      {"no host", "ftpes://", 21, false, ETlsMode::Auto, "", 0},
      {"no host before the port", "ftps://:990", 21, false, ETlsMode::Auto, "", 0},
      {"port zero", "ftp://h:0", 21, false, ETlsMode::Auto, "", 0},
      {"port too large", "ftp://h:65536", 21, false, ETlsMode::Auto, "", 0},
      {"port not a number", "ftpes://h:x1", 21, false, ETlsMode::Auto, "", 0},
      {"IPv6 in brackets with a port", "ftp://[::1]:2121", 21, true, ETlsMode::Plain, "::1", 2121},
      {"IPv6 in brackets keeps the site port", "ftpes://[2001:db8::7]/pub", 2100, true, ETlsMode::Explicit,
       "2001:db8::7", 2100},
      {"IPv6 implicit TLS on 990", "ftps://[::1]", 21, true, ETlsMode::Implicit, "::1", 990},
      {"IPv6 without brackets is the whole host", "ftp://fe80::1", 21, true, ETlsMode::Plain, "fe80::1", 21},
      {"bare IPv6 in brackets", "[::1]", 2121, true, ETlsMode::Auto, "::1", 2121},
      {"bare IPv6 in brackets with a port", "[::1]:990", 21, true, ETlsMode::Auto, "::1", 990},
      {"bare IPv6 without brackets as written", "::1", 21, true, ETlsMode::Auto, "::1", 21},
      {"unclosed bracket", "ftp://[::1:21", 21, false, ETlsMode::Auto, "", 0},
      {"text after the bracket", "ftp://[::1]x", 21, false, ETlsMode::Auto, "", 0},
      {"empty brackets", "ftp://[]:21", 21, false, ETlsMode::Auto, "", 0},
      {"bad port after IPv6", "ftp://[::1]:0", 21, false, ETlsMode::Auto, "", 0},
      {"bare empty brackets name no host", "[]", 21, false, ETlsMode::Auto, "", 0},
      {"bare empty brackets with a port", "[]:21", 21, false, ETlsMode::Auto, "", 0},
      {"a user in the host", "ftp://user@h", 21, false, ETlsMode::Auto, "", 0},
      {"a blank in the host", "ftpes://h st", 21, false, ETlsMode::Auto, "", 0},
      {"two ports", "ftp://h:21:22", 21, false, ETlsMode::Auto, "", 0},
      {"a port of six digits", "ftp://h:000021", 21, false, ETlsMode::Auto, "", 0},
      {"a port of five digits", "ftp://h:00021", 2121, true, ETlsMode::Plain, "h", 21},
      {"an empty port", "ftps://h:", 21, false, ETlsMode::Auto, "", 0},
      {"IPv6 with a zone without brackets", "ftp://fe80::1%eth0", 21, true, ETlsMode::Plain, "fe80::1%eth0", 21},
  };
  for (const CAddressCase& c : cases) {
    // The address and the error text are made anew for each row, so a message left by an earlier
    // refusal cannot satisfy the check for a non-empty one.
    CFTPHostAddress address;
    std::string strError;
    const bool bOk = ParseHostAddress(c.pszField, c.nSitePort, address, strError);
    // ASSERT ends the whole test at the first row with the wrong verdict, since the checks below
    // depend on that verdict being right.
    ASSERT_EQ(bOk, c.bOk) << c.pszName;
    if (!bOk) {
      // A refusal has to come with some text for the user. Its wording is not fixed here, so
      // messages can change without touching the table.
      EXPECT_FALSE(strError.empty()) << c.pszName;
      continue;
    }
    EXPECT_EQ(address.m_eMode, c.eMode) << c.pszName;
    EXPECT_EQ(address.m_strHost, c.pszHost) << c.pszName;
    EXPECT_EQ(address.m_nPort, c.nPort) << c.pszName;
  }
}

// "host[:port]" as the host address field and ftpprobe (its addresses and
// its proxy) split it.
TEST(HostAddress, HostAndPortSplitOneWayForEveryCaller) {
  // One row for SplitHostPort. Unlike the rows of the scheme test, refused rows are compared as
  // well, because the split reports what it had read up to the refusal.
  struct CCase {
    const char* pszText;
    EHostPortError eError;
    const char* pszHost;  // on success, and what was read on refusal
    // True as soon as a colon sets off a port, even when nothing follows it: "h:" gives true with
    // an empty port text, "h" gives false.
    bool bPortGiven;
    // Compared only for a row that succeeds with a port. A BadPort row must yield 0, and in the
    // remaining rows this column is not looked at.
    uint32_t nPort;
    // The port as written, not as understood: "h:00021" keeps "00021" beside the number 21, and
    // "h:21:22" keeps "21:22", all that follows the first colon.
    const char* pszPortText;
  };
  using E = EHostPortError;
  // Some rows guard against easy mistakes. 4294967317 is 2^32 + 21, so a 32-bit sum that wraps
  // would take it for port 21. "fe80::1%" has an empty zone and so is no IPv6 address; it is cut
  // at its first colon into "fe80" and ":1%". "[]:21" reports the missing host although its port
  // is good.
  const CCase cases[] = {
      {"h", E::None, "h", false, 0, ""},
      {"ftp.example.org:2121", E::None, "ftp.example.org", true, 2121, "2121"},
      {"127.0.0.1:21", E::None, "127.0.0.1", true, 21, "21"},
      {"h:1", E::None, "h", true, 1, "1"},
      {"h:65535", E::None, "h", true, 65535, "65535"},
      {"h:00021", E::None, "h", true, 21, "00021"},
      {"ftp.ex\xC3\xA4mple.org", E::None, "ftp.ex\xC3\xA4mple.org", false, 0, ""},
      // Ports that are not 1 to 65535 in one to five digits.
      {"h:", E::BadPort, "h", true, 0, ""},
      {"h:0", E::BadPort, "h", true, 0, "0"},
      {"h:65536", E::BadPort, "h", true, 0, "65536"},
      {"h:99999", E::BadPort, "h", true, 0, "99999"},
      {"h:000021", E::BadPort, "h", true, 0, "000021"},
      {"h:4294967317", E::BadPort, "h", true, 0, "4294967317"},
      {"h:+21", E::BadPort, "h", true, 0, "+21"},
      {"h:-1", E::BadPort, "h", true, 0, "-1"},
      {"h:21x", E::BadPort, "h", true, 0, "21x"},
      {"h:x1", E::BadPort, "h", true, 0, "x1"},
      {"h:2 1", E::BadPort, "h", true, 0, "2 1"},
      {"h:21:22", E::BadPort, "h", true, 0, "21:22"},
      // No host.
      {"", E::NoHost, "", false, 0, ""},
      {":21", E::NoHost, "", true, 0, "21"},
      {":", E::NoHost, "", true, 0, ""},
      {"[]", E::NoHost, "", false, 0, ""},
      {"[]:21", E::NoHost, "", true, 0, "21"},
      // IPv6 in brackets.
      {"[::1]", E::None, "::1", false, 0, ""},
      {"[::1]:2121", E::None, "::1", true, 2121, "2121"},
      {"[2001:db8::7]:990", E::None, "2001:db8::7", true, 990, "990"},
      {"[::1]:", E::BadPort, "::1", true, 0, ""},
      {"[::1]:0", E::BadPort, "::1", true, 0, "0"},
      {"[::1]:65536", E::BadPort, "::1", true, 0, "65536"},
      {"[::1", E::UnclosedBracket, "", false, 0, ""},
      {"[", E::UnclosedBracket, "", false, 0, ""},
      {"[::1]x", E::TextAfterBracket, "::1", false, 0, ""},
      {"[::1]]", E::TextAfterBracket, "::1", false, 0, ""},
      // IPv6 without brackets is the whole host; other text with two
      // colons is a host and a bad port.
      {"::1", E::None, "::1", false, 0, ""},
      {"fe80::1", E::None, "fe80::1", false, 0, ""},
      {"2001:DB8::7", E::None, "2001:DB8::7", false, 0, ""},
      {"::ffff:127.0.0.1", E::None, "::ffff:127.0.0.1", false, 0, ""},
      {"fe80::1%eth0", E::None, "fe80::1%eth0", false, 0, ""},
      {"fe80::1%", E::BadPort, "fe80", true, 0, ":1%"},
      {"host::1", E::BadPort, "host", true, 0, ":1"},
      {"127.0.0.1:21:22", E::BadPort, "127.0.0.1", true, 0, "21:22"},
      {"1:2:3", E::BadPort, "1", true, 0, "2:3"},
      // What no host name or address holds.
      {"h st", E::BadHost, "h st", false, 0, ""},
      {"h\t", E::BadHost, "h\t", false, 0, ""},
      {"h\x01:21", E::BadHost, "h\x01", true, 0, "21"},
      {"h\x7F", E::BadHost, "h\x7F", false, 0, ""},
      {"user@h", E::BadHost, "user@h", false, 0, ""},
      {"h/pub:21", E::BadHost, "h/pub", true, 0, "21"},
      {"[::1 ]:21", E::BadHost, "::1 ", true, 0, "21"},
      {"[a@b]", E::BadHost, "a@b", false, 0, ""},
  };
  for (const CCase& c : cases) {
    CHostPort split;
    split.m_nPort = 7;  // nothing of an earlier split is left behind
    // EXPECT lets the loop go on, so one run shows each row that fails. The brackets in the
    // message make an empty text or a trailing blank visible.
    EXPECT_EQ(SplitHostPort(c.pszText, split), c.eError) << "[" << c.pszText << "]";
    EXPECT_EQ(split.m_strHost, c.pszHost) << "[" << c.pszText << "]";
    EXPECT_EQ(split.m_bPortGiven, c.bPortGiven) << "[" << c.pszText << "]";
    EXPECT_EQ(split.m_strPortText, c.pszPortText) << "[" << c.pszText << "]";
    // For text without a port the number is left open, so callers have to look at m_bPortGiven
    // before they use m_nPort.
    if (c.eError == E::None && c.bPortGiven) {
      EXPECT_EQ(split.m_nPort, c.nPort) << "[" << c.pszText << "]";
    }
    // The 7 set before the call must be gone here: "h:65536" has to leave 0, not an old port that
    // a caller could mistake for a valid one.
    if (c.eError == E::BadPort) {
      EXPECT_EQ(split.m_nPort, 0u) << "[" << c.pszText << "]";
    }
  }
}

TEST(HostAddress, SchemesAreFoundInAnyCase) {
  struct CCase {
    const char* pszText;
    bool bFound;
    ETlsMode eMode;
    size_t nPrefix;
  };
  const CCase cases[] = {
      {"ftp://h", true, ETlsMode::Plain, 6},     {"FTP://h", true, ETlsMode::Plain, 6},
      {"ftpes://h", true, ETlsMode::Explicit, 8}, {"FtPeS://", true, ETlsMode::Explicit, 8},
      {"ftps://h", true, ETlsMode::Implicit, 7},  {"FTPS://[::1]", true, ETlsMode::Implicit, 7},
      {"ftp:/h", false, ETlsMode::Auto, 0},       {"ftpx://h", false, ETlsMode::Auto, 0},
      {"sftp://h", false, ETlsMode::Auto, 0},     {"http://h", false, ETlsMode::Auto, 0},
      {"h", false, ETlsMode::Auto, 0},            {"", false, ETlsMode::Auto, 0},
  };
  for (const CCase& c : cases) {
    // These start values are the ones the rows without a scheme expect, so a miss passes if it
    // leaves both outputs alone or sets them to Auto and 0.
    ETlsMode eMode = ETlsMode::Auto;
    size_t nPrefix = 0;
    ASSERT_EQ(FindScheme(c.pszText, eMode, nPrefix), c.bFound) << c.pszText;
    EXPECT_EQ(eMode, c.eMode) << c.pszText;
    EXPECT_EQ(nPrefix, c.nPrefix) << c.pszText;
  }
}

// The normal form of a fingerprint: 32 bytes as pairs of upper-case hex digits joined by colons,
// 95 characters in all. The tests below compare stored and normalised values with it letter by
// letter.
constexpr const char* kFp = "3A:0F:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:C2";

// The accepted spellings must all end up as the same text, so that two fingerprints can be
// compared as plain strings. The refused ones have 4 digits, 66 digits, a letter that is not hex,
// and a blank between digits.
TEST(Fingerprint, HexWithOrWithoutColonsInAnyCase) {
  const std::pair<const char*, bool> cases[] = {
      {kFp, true},
      {"3a0f112233445566778899aabbccddeeff00112233445566778899aabbccddc2", true},
      {"3a:0F:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff:00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:c2", true},
      {"3a0f", false},
      {"3a0f112233445566778899aabbccddeeff00112233445566778899aabbccddc2ff", false},
      {"3g0f112233445566778899aabbccddeeff00112233445566778899aabbccddc2", false},
      {"3a 0f112233445566778899aabbccddeeff00112233445566778899aabbccddc2", false},
  };
  for (const auto& [pszText, bOk] : cases) {
    std::string strNormal;
    EXPECT_EQ(plat::NormaliseFingerprint(pszText, strNormal), bOk) << pszText;
    // The output is compared only after success; what a refused text leaves in strNormal is not
    // laid down here.
    if (bOk) {
      EXPECT_EQ(strNormal, kFp) << pszText;
    }
  }
}

// Parse passes over a line it cannot use and goes on with the next, so one bad line does not cost
// the user the other entries.
TEST(TrustStore, ReadsEntriesSkipsTheRestAndWritesThemBack) {
  CFTPTrustStore store;
  // Two of these lines are good, and they also cover a CRLF ending, blanks at both ends and a tab
  // as separator. The others fail on a missing port, port 0, a bad fingerprint, a third word, a
  // port above 65535, or are empty or comments. The last one has no line end.
  store.Parse(std::string("# comment\n") + "ftp.example.org:21 " + kFp + "\r\n" +
              "  127.0.0.1:990\t3a0f112233445566778899aabbccddeeff00112233445566778899aabbccddc2  \n" +
              "no-port " + kFp + "\n" + "h:0 " + kFp + "\n" + "h:21 not-hex\n" + "h:21 " + kFp + " extra\n" +
              "\n\n" + "#h:22 " + kFp + "\n" + "h:70000 " + kFp);
  ASSERT_EQ(store.Entries().size(), 2u);
  ASSERT_NE(store.Find("ftp.example.org:21"), nullptr);
  // The file had this fingerprint in lower case without colons, so a match with kFp shows that
  // entries are held in normal form.
  EXPECT_EQ(*store.Find("127.0.0.1:990"), kFp);
  // The port is part of the key: trust given to a host on port 21 does not extend to the same host
  // on 990.
  EXPECT_EQ(store.Find("ftp.example.org:990"), nullptr);
  CFTPTrustStore again;
  // What Format writes, Parse must read back to equal entries, or a save would lose or change some
  // of them.
  again.Parse(store.Format());
  EXPECT_EQ(again.Entries(), store.Entries());
  // The trust file lies in the folder of the data file and takes its name, with .dat replaced by
  // .trust.
  EXPECT_EQ(CFTPTrustStore::PathBeside("/home/u/.config/brisendal/Brisendal.dat"),
            "/home/u/.config/brisendal/Brisendal.trust");
}

// Each call gets only the path, so what an earlier call stored has to come back from the file. The
// second and third calls would otherwise lose the entries before them.
TEST(TrustStore, RememberedEntriesAreSavedPrivatelyAndReplaced) {
  // The process id in the folder name keeps test runs that share the temporary folder out of each
  // other's files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("trust-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string strPath = (dir / "Brisendal.trust").string();
  std::string strError;
  ASSERT_TRUE(RememberTrustedCertificate(strPath, "a:21", kFp, strError)) << strError;
  ASSERT_TRUE(RememberTrustedCertificate(strPath, "b:990", kFp, strError)) << strError;
  const std::string strOther(64, 'b');
  // The key "a:21" is there already, so this must replace its fingerprint. A second entry for it
  // would make the count below 3 instead of 2.
  ASSERT_TRUE(RememberTrustedCertificate(strPath, "a:21", strOther, strError)) << strError;
  struct stat st;
  ASSERT_EQ(::stat(strPath.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode. 0600 means that the owner may read and write and
  // nobody else has access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  CFTPTrustStore store;
  ASSERT_TRUE(store.Load(strPath, strError)) << strError;
  ASSERT_EQ(store.Entries().size(), 2u);
  std::string strNormal;
  // The value was passed as 64 bare lower-case digits but is stored in normal form, so the
  // expected text goes through the same conversion.
  plat::NormaliseFingerprint(strOther, strNormal);
  EXPECT_EQ(*store.Find("a:21"), strNormal);
  EXPECT_EQ(*store.Find("b:990"), kFp);
  EXPECT_FALSE(RememberTrustedCertificate(strPath, "no port", kFp, strError));
  CFTPTrustStore missing;
  // A file that does not exist counts as an empty store and not as an error, as is the case before
  // the first certificate is remembered.
  EXPECT_TRUE(missing.Load((dir / "none").string(), strError));
  EXPECT_TRUE(missing.Entries().empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
