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

// One row: the field text and the site's port go in, and the mode, host and port are expected out.
// When bOk is false the last three are not compared.
struct CAddressCase {
  const char* pszName;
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
  };
  for (const CAddressCase& c : cases) {
    // A fresh address for each row keeps results of an earlier row from hiding a field that was
    // not set.
    CFTPHostAddress address;
    std::string strError;
    const bool bOk = ParseHostAddress(c.pszField, c.nSitePort, address, strError);
    // A wrong verdict ends the whole test, because the fields below mean nothing when parsing went
    // the other way.
    ASSERT_EQ(bOk, c.bOk) << c.pszName;
    // A refused address must come with a message for the user.
    if (!bOk) {
      EXPECT_FALSE(strError.empty()) << c.pszName;
      continue;
    }
    EXPECT_EQ(address.m_eMode, c.eMode) << c.pszName;
    EXPECT_EQ(address.m_strHost, c.pszHost) << c.pszName;
    EXPECT_EQ(address.m_nPort, c.nPort) << c.pszName;
  }
}

// The normal form: 32 bytes as upper-case hex pairs joined by colons. Tests compare against it
// whatever spelling they pass in.
constexpr const char* kFp = "3A:0F:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:C2";

// Accepted spellings all end in the same normal form, so two fingerprints can be compared as plain
// strings. Refused are 4 or 66 digits instead of 64, a letter outside hex, and a space between
// pairs.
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
    if (bOk) {
      EXPECT_EQ(strNormal, kFp) << pszText;
    }
  }
}

TEST(TrustStore, ReadsEntriesSkipsTheRestAndWritesThemBack) {
  CFTPTrustStore store;
  // The leading std::string makes each + a string concatenation; a literal and kFp are both
  // pointers and could not be added. The two good lines also cover a carriage return, a tab as
  // separator and blanks around the entry. The rest lack a port, have one outside 1 to 65535, a
  // bad fingerprint or extra text, or are blank or comments, and the last has no line end.
  store.Parse(std::string("# comment\n") + "ftp.example.org:21 " + kFp + "\r\n" +
              "  127.0.0.1:990\t3a0f112233445566778899aabbccddeeff00112233445566778899aabbccddc2  \n" +
              "no-port " + kFp + "\n" + "h:0 " + kFp + "\n" + "h:21 not-hex\n" + "h:21 " + kFp + " extra\n" +
              "\n\n" + "#h:22 " + kFp + "\n" + "h:70000 " + kFp);
  ASSERT_EQ(store.Entries().size(), 2u);
  ASSERT_NE(store.Find("ftp.example.org:21"), nullptr);
  // The file had this fingerprint in lower case without colons, so entries are normalised while
  // parsing.
  EXPECT_EQ(*store.Find("127.0.0.1:990"), kFp);
  // The key is host and port together: an entry for port 21 says nothing about port 990 on the
  // same host.
  EXPECT_EQ(store.Find("ftp.example.org:990"), nullptr);
  CFTPTrustStore again;
  // Writing and reading back must lose nothing, since remembering one certificate rewrites what
  // was loaded before.
  again.Parse(store.Format());
  EXPECT_EQ(again.Entries(), store.Entries());
  EXPECT_EQ(CFTPTrustStore::PathBeside("/home/u/.config/brisendal/Brisendal.dat"),
            "/home/u/.config/brisendal/Brisendal.trust");
}

TEST(TrustStore, RememberedEntriesAreSavedPrivatelyAndReplaced) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("trust-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string strPath = (dir / "Brisendal.trust").string();
  std::string strError;
  // There is no file yet at this point; the first call creates it.
  ASSERT_TRUE(RememberTrustedCertificate(strPath, "a:21", kFp, strError)) << strError;
  ASSERT_TRUE(RememberTrustedCertificate(strPath, "b:990", kFp, strError)) << strError;
  // 64 digits make a valid fingerprint that differs from kFp, so the next call changes the entry
  // of a known host.
  const std::string strOther(64, 'b');
  ASSERT_TRUE(RememberTrustedCertificate(strPath, "a:21", strOther, strError)) << strError;
  struct stat st;
  ASSERT_EQ(::stat(strPath.c_str(), &st), 0);
  // The mask keeps the nine permission bits, and 0600 lets only the owner read and write. It is
  // checked after three saves, so replacing an entry must not widen the access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  CFTPTrustStore store;
  ASSERT_TRUE(store.Load(strPath, strError)) << strError;
  // Three calls leave two entries, because the second one for "a:21" replaced the first instead of
  // adding a line.
  ASSERT_EQ(store.Entries().size(), 2u);
  std::string strNormal;
  // The store holds the normal form, so the expected value is normalised as well before comparing.
  plat::NormaliseFingerprint(strOther, strNormal);
  EXPECT_EQ(*store.Find("a:21"), strNormal);
  EXPECT_EQ(*store.Find("b:990"), kFp);
  // A key without a port is refused; Parse would skip such a line when reading the file back.
  EXPECT_FALSE(RememberTrustedCertificate(strPath, "no port", kFp, strError));
  CFTPTrustStore missing;
  // A file that doesn't exist loads as an empty store and is no error, which is the state before
  // anything was remembered.
  EXPECT_TRUE(missing.Load((dir / "none").string(), strError));
  EXPECT_TRUE(missing.Entries().empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
