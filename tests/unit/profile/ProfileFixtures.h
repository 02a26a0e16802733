// Hand-assembled profile bytes for the tests. Every byte is written out
// here; Str8 only checks that the length byte written by hand matches the
// text that follows, so that a miscounted fixture fails loudly instead of
// testing nonsense.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Headless.h"
#include "platform/Window.h"

namespace fixture {

using Bytes = std::vector<uint8_t>;

class CBytes {
 public:
  // Raw bytes.
  CBytes& B(std::initializer_list<int> bytes) {
    for (int b : bytes) m_v.push_back(static_cast<uint8_t>(b));
    return *this;
  }
  CBytes& W(uint16_t n) { return B({n & 0xFF, n >> 8}); }
  CBytes& D(uint32_t n) {
    return B({static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
              static_cast<int>((n >> 16) & 0xFF), static_cast<int>(n >> 24)});
  }
  // Characters without any length prefix.
  CBytes& T(const std::string& str) {
    m_v.insert(m_v.end(), str.begin(), str.end());
    return *this;
  }
  // The one-byte length form: the length byte as counted by hand, then the
  // characters.
  CBytes& Str8(int nLen, const std::string& str) {
    EXPECT_EQ(static_cast<size_t>(nLen), str.size()) << "fixture miscounted: " << str;
    return B({nLen}).T(str);
  }
  CBytes& Add(const Bytes& v) {
    m_v.insert(m_v.end(), v.begin(), v.end());
    return *this;
  }
  Bytes Get() const { return m_v; }
  operator Bytes() const { return m_v; }

 private:
  Bytes m_v;
};

inline const std::string kHeaderText = "Brisendal By Kelvorrandasquint; Profile Version ";

// Fields 1 to 24 of a profile whose header ends in the given character;
// every setting differs from its default.
inline Bytes SettingsPart(char cVersion = '2') {
  return CBytes()
      .Str8(49, kHeaderText + cVersion)  // 1 header
      .D(3)                              // 2 view style: list
      .W(0x8002)                         // 3 sort: by size, reverse
      .W(2)                              // 4 transfer mode: auto
      .W(2)                              // 5 Go To history: 2 entries, oldest first
      .Str8(7, "Work/up")
      .Str8(4, "c:/x")
      .Str8(14, "me@example.org")  // 6 e-mail address
      .D(1)                        // 7 log command sent
      .D(0)                        // 8 log response received
      .D(1)                        // 9 log host address
      .D(1)                        // 10 auto explore
      .W(2)                        // 11 text-mode extensions
      .Str8(3, "TXT")
      .Str8(2, "MD")
      .Str8(11, "proxy.local")  // 12 proxy address
      .D(8021)                  // 13 proxy port
      .Str8(5, "puser")         // 14 proxy user id
      .B({0x02, 0x07, 0x77})    // 15 proxy password "pw", halves exchanged
      .W(2)                     // 16 firewall type 2
      .D(1)                     // 17 enable firewall access
      .D(0)                     // 18 delete confirmation
      .D(1)                     // 19 move confirmation
      .D(1)                     // 20 copy confirmation
      .D(7)                     // 21 m_nReservedA
      .D(0)                     // 22 disconnect confirmation
      .D(1)                     // 23 stop confirmation
      .D(9);                    // 24 m_nReservedB
}

// Field 25: the root folder with folder "Work" holding folder "Deep" (with
// site "Files", schema 2) and the anonymous site "Mirror". Classes and
// objects are numbered together: 1 class CFTPSiteFolder, 2 Work, 3 Deep,
// 4 class CFTPSite, 5 Files, 6 Mirror.
inline Bytes TreePart() {
  return CBytes()
      .Str8(9, "Brisendal")  // root label
      .Str8(4, "root")       // root comments
      .D(1000000000)         // root created
      .W(1)                  // root: one child folder
      .W(0xFFFF).W(1).W(14).T("CFTPSiteFolder")  // new class, schema 1 (index 1)
      .Str8(4, "Work")                           // folder 2
      .Str8(0, "")
      .D(1100000000)
      .W(1)        // Work: one child folder
      .W(0x8001)   // class 1 again: folder 3
      .Str8(4, "Deep")
      .Str8(4, "a\r\nb")  // comments with a line break
      .D(1200000000)
      .W(0)  // Deep: no folders
      .W(1)  // Deep: one site
      .W(0xFFFF).W(2).W(8).T("CFTPSite")  // new class, schema 2 (index 4)
      .Str8(5, "Files")                   // site 5
      .Str8(15, "ftp.example.net")
      .Str8(5, "alice")
      .B({0x03, 0x16, 0x26, 0x36})  // password "abc", halves exchanged
      .D(0)                         // not anonymous
      .D(1300000000)
      .D(2121)
      .Str8(4, "/pub")
      .Str8(0, "")
      .D(1)        // inside the firewall
      .W(1)        // Work: one site
      .W(0x8004)   // class 4 again: site 6
      .Str8(6, "Mirror")
      .Str8(9, "127.0.0.1")
      .Str8(0, "")
      .Str8(0, "")
      .D(1)  // anonymous
      .D(1400000000)
      .D(21)
      .Str8(0, "")
      .Str8(1, "x")
      .D(0)
      .W(0);  // root: no sites
}

// Field 26: a layout with two bars (one docking with its MRU fields, one
// holding three bar ids), the placement and the splitter sizes.
inline Bytes LayoutPart() {
  return CBytes()
      .D(1)  // valid
      .D(2)  // dock state version 2
      .D(1920).D(1080)
      .W(2)                                  // two bar records
      .D(0xE800).D(1).D(0).D(1).D(0).D(0)    // tool bar: id, visible, floating, horz, position
      .D(0x7FFF).D(1)                        // MRU width, docking
      .D(0xE81B).D(0).D(0).D(100).D(30)      // MRU dock bar, docked rectangle
      .D(0x2000).D(10).D(20)                 // MRU float style and position
      .W(0)                                  // no contained bars
      .D(0xE81B).D(1).D(0).D(1).D(0xFFFFFFFF).D(0xFFFFFFFF)  // dock bar at (-1, -1)
      .D(0).D(0)                                            // not docking: no MRU block
      .W(3).D(0).D(0xE800).D(0)                             // its bars, 0 = row break
      .D(44).D(0)                     // placement length, flags
      .D(0xFFFFFFFF).D(0xFFFFFFFF)    // minimised position
      .D(0xFFFFFFFF).D(0xFFFFFFFF)    // maximised position
      .D(10).D(20).D(810).D(620)      // normal rectangle
      .D(1)                           // show command
      .D(400).D(30).D(150).D(20)      // outer rows: height, minimum, height, minimum
      .D(200).D(50).D(600).D(60);     // inner columns
}

inline Bytes ProfileV2() { return CBytes().Add(SettingsPart('2')).Add(TreePart()).Add(LayoutPart()); }
inline Bytes ProfileV1() { return CBytes().Add(SettingsPart('1')).Add(TreePart()); }

// --- files ---

class CTempDir {
 public:
  CTempDir() {
    char tmpl[] = "/tmp/brisendal-profile-test-XXXXXX";
    const char* p = ::mkdtemp(tmpl);
    EXPECT_NE(p, nullptr);
    m_strPath = p ? p : "/tmp";
  }
  ~CTempDir() { std::system(("rm -rf '" + m_strPath + "'").c_str()); }
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  std::string operator/(const std::string& strName) const { return m_strPath + "/" + strName; }
  const std::string& Path() const { return m_strPath; }

 private:
  std::string m_strPath;
};

inline void WriteBytes(const std::string& strPath, const Bytes& v) {
  std::ofstream f(strPath, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
  ASSERT_TRUE(f.good()) << strPath;
}

inline Bytes ReadBytes(const std::string& strPath) {
  std::ifstream f(strPath, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline Bytes ToBytes(const std::vector<char>& v) { return Bytes(v.begin(), v.end()); }

// A headless window layer for one test, with scripted message box answers.
inline std::shared_ptr<plat::CHeadlessBackend> UseHeadless() {
  auto backend = std::make_shared<plat::CHeadlessBackend>();
  plat::SetUiBackend(backend);
  return backend;
}

}  // namespace fixture
