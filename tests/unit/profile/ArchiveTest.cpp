// The archive format byte by byte: string length forms, the wide-string
// mark, counts, obscured text, tagged objects with the shared numbering of
// classes and objects, site schemas, and streams that end too early or
// claim more than they hold.
#include <gtest/gtest.h>

#include "ProfileFixtures.h"
#include "profile/FTPArchive.h"
#include "profile/FTPSiteFolder.h"

using fixture::Bytes;
using fixture::CBytes;
using fixture::ToBytes;

namespace {

// Checks the archive reader and writer against bytes assembled by hand, so that a mistake made
// alike in both still shows. Strings and counts are tried in each direction on their own; damaged
// input must end in a CFTPArchiveException; folder trees are loaded into CFTPSiteFolder and, in
// several tests, stored again and compared byte for byte. Classes and objects draw their indexes
// from one sequence that starts at 1 and follows the order of the stream, so an expected tag
// depends on everything new that came before it.
Bytes Prefix(const Bytes& v, size_t n) { return Bytes(v.begin(), v.begin() + std::min(n, v.size())); }

// Up to 254 the length is one byte. 0xFF announces a WORD, and a WORD of 0xFFFF announces a DWORD,
// both with the low byte first: 70000 is 0x00011170 and is written FF, FF FF, 70 11 01 00. A
// length of 65535 needs the long form too, as its WORD would be that very announcement.
TEST(ArchiveStrings, LengthFormsWrittenAndRead) {
  struct Case {
    size_t nLen;
    Bytes prefix;
  } cases[] = {
      {0, {0x00}},
      {1, {0x01}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {256, {0xFF, 0x00, 0x01}},
      {65533, {0xFF, 0xFD, 0xFF}},
      // 65534 would be the WORD 0xFFFE, the wide-string mark: the long form.
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    std::string str(c.nLen, 'q');
    // A different last character exposes a string that lost its end or was filled with the wrong
    // bytes.
    if (c.nLen) str.back() = 'z';
    CFTPArchiveWriter w;
    w.WriteString(str);
    const Bytes written = ToBytes(w.Data());
    ASSERT_EQ(written.size(), c.prefix.size() + c.nLen) << c.nLen;
    EXPECT_EQ(Prefix(written, c.prefix.size()), c.prefix) << c.nLen;

    // The reader gets the expected bytes, not the writer's output, so each side is tested against
    // the format itself.
    Bytes input = c.prefix;
    input.insert(input.end(), str.begin(), str.end());
    input.push_back(0x5A);  // one byte beyond the string stays unread
    CFTPArchiveReader r(input.data(), input.size());
    EXPECT_EQ(r.ReadString(), str) << c.nLen;
    EXPECT_EQ(r.Remaining(), 1u) << c.nLen;
  }
}

TEST(ArchiveStrings, WideStringsAreReadAsUtf8) {
  // After the mark FF FE FF comes the length in UTF-16 units, not in characters or bytes. The pair
  // D83D DE00 has length 2 and becomes one character of four UTF-8 bytes. A high surrogate
  // followed by 'b' becomes the replacement character EF BF BD, and the 'b' is kept.
  struct Case {
    const char* name;
    Bytes bytes;
    // The last row's literal is in two pieces because 'b' is a hex digit and would otherwise be
    // taken into the escape \xBD.
    std::string expected;
  } cases[] = {
      {"short", CBytes().B({0xFF, 0xFE, 0xFF, 0x03}).B({'a', 0, 0xE9, 0x00, 0xAC, 0x20}), "a\xC3\xA9\xE2\x82\xAC"},
      {"empty", CBytes().B({0xFF, 0xFE, 0xFF, 0x00}), ""},
      {"surrogate pair", CBytes().B({0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
      {"lone surrogate", CBytes().B({0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 'b', 0}), "\xEF\xBF\xBD" "b"},
  };
  for (const auto& c : cases) {
    CFTPArchiveReader r(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(r.ReadString(), c.expected) << c.name;
    EXPECT_EQ(r.Remaining(), 0u) << c.name;
  }

  // A wide string of 300 characters uses the WORD length form after the mark.
  Bytes wide = CBytes().B({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01});
  // 300 is 0x012C, hence 2C 01 above; each unit takes two bytes, so 600 bytes follow.
  for (int i = 0; i < 300; ++i) wide.insert(wide.end(), {'w', 0});
  CFTPArchiveReader r(wide.data(), wide.size());
  EXPECT_EQ(r.ReadString(), std::string(300, 'w'));
}

TEST(ArchiveStrings, ObscuredTextExchangesTheHalvesOfEachByte) {
  CFTPArchiveWriter w;
  w.WriteObscuredString("abc");
  // 'a' is 0x61 and becomes 0x16. Only the text is changed; the length byte in front stays 3.
  EXPECT_EQ(ToBytes(w.Data()), (Bytes{0x03, 0x16, 0x26, 0x36}));

  const Bytes in{0x04, 0x16, 0x26, 0x36, 0x0F};
  CFTPArchiveReader r(in.data(), in.size());
  // 0x0F turns into 0xF0, which is not valid UTF-8 by itself: the reader returns the byte as it
  // is.
  EXPECT_EQ(r.ReadObscuredString(), std::string("abc\xF0"));
  // Exchanging the halves twice restores each byte, so one function both obscures and reveals.
  EXPECT_EQ(ObscureText(ObscureText("p\xC3\xA4ss")), "p\xC3\xA4ss");
}

// Only 0xFFFF is reserved here, as the announcement of a DWORD. 0xFFFE, the wide mark in a string,
// is an ordinary count and fits the WORD.
TEST(ArchiveCounts, WordUnlessTooLarge) {
  struct Case {
    uint32_t n;
    Bytes bytes;
  } cases[] = {
      {0, {0x00, 0x00}},
      {0xFFFE, {0xFE, 0xFF}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
  };
  for (const auto& c : cases) {
    CFTPArchiveWriter w;
    w.WriteCount(c.n);
    EXPECT_EQ(ToBytes(w.Data()), c.bytes) << c.n;
    CFTPArchiveReader r(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(r.ReadCount(), c.n);
  }
  // A string list is a count and the strings.
  CFTPArchiveWriter w;
  w.WriteStringList({"ab", ""});
  // The count 2 as a WORD, then "ab" with its length byte, then a single 0 for the empty string.
  EXPECT_EQ(ToBytes(w.Data()), (Bytes{0x02, 0x00, 0x02, 'a', 'b', 0x00}));
}

// Damaged streams: each must throw, never read past its end, and never
// allocate what the stream could not hold.
TEST(ArchiveBounds, DamagedStreamsAreRefused) {
  // Most of the rows promise more than follows. The DWORD 0x10000000, for example, claims
  // 268435456 strings with one byte left, so the count has to be refused or run into the end
  // without reserving room for it. The tag 0x8001 names class 1 while the table is still empty,
  // and 0x80000009 after 0x7FFF names class 9 in the long form.
  struct Case {
    const char* name;
    Bytes bytes;
    int what;  // 0 string, 1 string list, 2 object tag, 3 folder body
  } cases[] = {
      {"empty", {}, 0},
      {"length past the end", {0x05, 'a', 'b'}, 0},
      {"0xFF and nothing", {0xFF}, 0},
      {"half a WORD length", {0xFF, 0x10}, 0},
      {"WORD length past the end", {0xFF, 0x00, 0x01, 'a'}, 0},
      {"DWORD length of 4 GB", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {"DWORD length of 2 GB", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 'x'}, 0},
      {"two wide marks", {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}, 0},
      {"wide length past the end", {0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0}, 0},
      {"list count of 268 million", {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x00}, 1},
      {"list count above its strings", {0x03, 0x00, 0x00, 0x00}, 1},
      {"class name past the end", CBytes().W(0xFFFF).W(1).W(14).T("CFTPSite"), 2},
      {"empty class name", CBytes().W(0xFFFF).W(1).W(0), 2},
      {"reference to a class never written", CBytes().W(0x8001), 2},
      {"reference to an object never written", CBytes().W(0x0003), 2},
      {"big reference past the table", CBytes().W(0x7FFF).D(0x80000009), 2},
      {"folder count larger than the file", CBytes().B({0, 0}).D(0).W(0xFFFF).D(0x7FFFFFFF), 3},
      {"site count larger than the file", CBytes().B({0, 0}).D(0).W(0).W(40000), 3},
  };
  // Each case has its own reader, so no class or object index carries over from an earlier one.
  for (const auto& c : cases) {
    CFTPArchiveReader r(c.bytes.data(), c.bytes.size());
    CFTPSiteFolder folder;
    switch (c.what) {
      case 0: EXPECT_THROW(r.ReadString(), CFTPArchiveException) << c.name; break;
      case 1: EXPECT_THROW(r.ReadStringList(), CFTPArchiveException) << c.name; break;
      case 2: EXPECT_THROW(r.ReadObjectTag(), CFTPArchiveException) << c.name; break;
      case 3: EXPECT_THROW(folder.Load(r), CFTPArchiveException) << c.name; break;
      // Without this a mistyped kind would pass without having read anything.
      default: FAIL() << "unknown case kind " << c.what;
    }
    // Holds after the exception as well: a failed read may not leave the position beyond the data.
    EXPECT_LE(r.Position(), c.bytes.size()) << c.name;
  }
}

// The nested tree of the fixture: folders and sites numbered with their
// classes, read from hand-assembled bytes and written back to the same.
TEST(ArchiveObjects, NestedTreeFollowsTheSharedNumbering) {
  const Bytes tree = fixture::TreePart();
  CFTPArchiveReader r(tree.data(), tree.size());
  CFTPSiteFolder root;
  // The root is read as a bare body, with no object tag in front; only the folders and sites below
  // it have tags.
  root.Load(r);
  EXPECT_EQ(r.Remaining(), 0u);

  EXPECT_EQ(root.GetLabel(), "Brisendal");
  EXPECT_EQ(root.m_strComments, "root");
  EXPECT_EQ(root.m_timeCreated, 1000000000);
  // Paths start below the root, so the root's own label "Brisendal" is not part of them.
  const CFTPSiteFolder* pDeep = root.FindFolder("Work/Deep");
  ASSERT_NE(pDeep, nullptr);
  // The line break stays CR LF in memory; changing it on load would also spoil the comparison with
  // the original bytes below.
  EXPECT_EQ(pDeep->m_strComments, "a\r\nb");
  const CFTPSite* pFiles = root.FindSite("Work/Deep/Files");
  ASSERT_NE(pFiles, nullptr);
  EXPECT_EQ(pFiles->m_strHostAddress, "ftp.example.net");
  EXPECT_EQ(pFiles->m_strUserID, "alice");
  EXPECT_EQ(pFiles->m_strPassword, "abc");
  EXPECT_FALSE(pFiles->m_bAnonymous);
  EXPECT_EQ(pFiles->m_timeCreated, 1300000000);
  EXPECT_EQ(pFiles->m_nPort, 2121u);
  EXPECT_EQ(pFiles->m_strLoginFolder, "/pub");
  EXPECT_TRUE(pFiles->m_bInsideFirewall);
  const CFTPSite* pMirror = root.FindSite("Work/Mirror");
  ASSERT_NE(pMirror, nullptr);
  EXPECT_TRUE(pMirror->m_bAnonymous);
  EXPECT_EQ(pMirror->m_strComments, "x");
  EXPECT_FALSE(pMirror->m_bInsideFirewall);

  CFTPArchiveWriter w;
  root.Store(w);
  // Equal bytes mean that the order of the entries, the tags and the numbering all survived the
  // round trip.
  EXPECT_EQ(ToBytes(w.Data()), tree);
}

TEST(ArchiveObjects, EmptyListsAndLaterFoldersReferToTheirClass) {
  CFTPSiteFolder root("r", "");
  // The times are set to 0 here and in the loop because they go into the stream and the expected
  // bytes must be fixed.
  root.m_timeCreated = 0;
  for (const char* label : {"F1", "F2", "F3"}) {
    auto p = std::make_unique<CFTPSiteFolder>(label, "");
    p->m_timeCreated = 0;
    // The list takes ownership, so the time has to be set before the move.
    ASSERT_TRUE(root.AddFolder(std::move(p)));
  }
  CFTPArchiveWriter w;
  root.Store(w);
  // The root's body comes without a tag. The first child brings its class, which takes index 1,
  // and is object 2 itself; the others name that class as 0x8000 | 1. Each child ends with two
  // WORDs of 0, its empty folder and site lists.
  const Bytes expected = CBytes()
                             .Str8(1, "r").Str8(0, "").D(0)
                             .W(3)
                             .W(0xFFFF).W(1).W(14).T("CFTPSiteFolder")  // class 1, object 2
                             .Str8(2, "F1").Str8(0, "").D(0).W(0).W(0)
                             .W(0x8001)  // object 3
                             .Str8(2, "F2").Str8(0, "").D(0).W(0).W(0)
                             .W(0x8001)  // object 4
                             .Str8(2, "F3").Str8(0, "").D(0).W(0).W(0)
                             .W(0);  // the empty site list: the WORD 0 and nothing else
  EXPECT_EQ(ToBytes(w.Data()), expected);
}

TEST(ArchiveObjects, SiteOfSchema1IsReadWithoutFirewallFlagAndWrittenAsSchema2) {
  // The password is the length 1 and the byte 0x07, which reads as 0x70, 'p'. The stream ends
  // right after the site, so a reader that looked for the flag in schema 1 would run out of data.
  const Bytes folder = CBytes()
                           .Str8(0, "").Str8(0, "").D(0)
                           .W(0)  // no folders
                           .W(1)
                           .W(0xFFFF).W(1).W(8).T("CFTPSite")  // schema 1
                           .Str8(3, "Old").Str8(4, "host").Str8(1, "u").B({0x01, 0x07})
                           .D(0).D(5).D(21).Str8(0, "").Str8(0, "")
                           // no inside-firewall DWORD in schema 1
                           ;
  CFTPArchiveReader r(folder.data(), folder.size());
  CFTPSiteFolder f;
  f.Load(r);
  EXPECT_EQ(r.Remaining(), 0u);
  const CFTPSite* p = f.FindSite("Old");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_strPassword, "p");
  EXPECT_EQ(p->m_timeCreated, 5);
  // A flag that the stream does not hold has to come out as false.
  EXPECT_FALSE(p->m_bInsideFirewall);

  CFTPArchiveWriter w;
  f.Store(w);
  // The output differs from the input in two places: the schema number is 2, and four zero bytes
  // for the flag follow the site.
  const Bytes expected = CBytes()
                             .Str8(0, "").Str8(0, "").D(0).W(0).W(1)
                             .W(0xFFFF).W(2).W(8).T("CFTPSite")  // schema 2 now
                             .Str8(3, "Old").Str8(4, "host").Str8(1, "u").B({0x01, 0x07})
                             .D(0).D(5).D(21).Str8(0, "").Str8(0, "")
                             .D(0);  // inside firewall
  EXPECT_EQ(ToBytes(w.Data()), expected);
}

TEST(ArchiveObjects, ListEntriesThatCannotBelongAreRefused) {
  // At the start of a tree this tag takes index 1 for the class and 2 for the folder, which is why
  // 0x0002 refers to that folder in the last two cases.
  const Bytes kFolderClass = CBytes().W(0xFFFF).W(1).W(14).T("CFTPSiteFolder");
  // A complete folder: label "x", no comments, time 0 and two empty lists.
  const Bytes kEmptyBody = CBytes().Str8(1, "x").Str8(0, "").D(0).W(0).W(0);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"a site in the folder list",
       CBytes().Str8(0, "").Str8(0, "").D(0).W(1).W(0xFFFF).W(2).W(8).T("CFTPSite")},
      {"a folder in the site list",
       CBytes().Str8(0, "").Str8(0, "").D(0).W(0).W(1).Add(kFolderClass).Add(kEmptyBody)},
      {"an unknown class", CBytes().Str8(0, "").Str8(0, "").D(0).W(1).W(0xFFFF).W(1).W(9).T("CFTPSiteX")},
      {"a folder of schema 2",
       CBytes().Str8(0, "").Str8(0, "").D(0).W(1).W(0xFFFF).W(2).W(14).T("CFTPSiteFolder")},
      {"a site of schema 3",
       CBytes().Str8(0, "").Str8(0, "").D(0).W(0).W(1).W(0xFFFF).W(3).W(8).T("CFTPSite")},
      // Folder 2 listing itself as its own child would make a cycle.
      {"a folder inside itself",
       CBytes().Str8(0, "").Str8(0, "").D(0).W(1).Add(kFolderClass)
           .Str8(1, "x").Str8(0, "").D(0).W(1).W(0x0002).W(0).W(0)},
      // The same folder listed twice would be deleted twice.
      {"one folder in two places",
       CBytes().Str8(0, "").Str8(0, "").D(0).W(2).Add(kFolderClass).Add(kEmptyBody).W(0x0002).W(0)},
  };
  // In the cases of the folder among the sites, the folder inside itself and the folder in two
  // places, the streams are complete to the last count. Running out of data can't be what refuses
  // them; the check of the entry has to.
  for (const auto& c : cases) {
    CFTPArchiveReader r(c.bytes.data(), c.bytes.size());
    CFTPSiteFolder f;
    EXPECT_THROW(f.Load(r), CFTPArchiveException) << c.name;
  }
}

TEST(ArchiveObjects, NullEntriesAreDropped) {
  // The folder count is 2 although only one folder is kept: null entries count in the stream, so
  // the reader has to consume their tags to stay in step.
  const Bytes bytes = CBytes()
                          .Str8(0, "").Str8(0, "").D(0)
                          .W(2).W(0x0000)  // a null folder entry
                          .W(0xFFFF).W(1).W(14).T("CFTPSiteFolder").Str8(1, "x").Str8(0, "").D(0).W(0).W(0)
                          .W(1).W(0x0000);  // a null site entry
  CFTPArchiveReader r(bytes.data(), bytes.size());
  CFTPSiteFolder f;
  f.Load(r);
  EXPECT_EQ(r.Remaining(), 0u);
  // Must be an ASSERT, since the next line takes the first element.
  ASSERT_EQ(f.GetFolders().size(), 1u);
  EXPECT_EQ(f.GetFolders()[0]->GetLabel(), "x");
  EXPECT_TRUE(f.GetSites().empty());
}

TEST(ArchiveObjects, DeepNestingIsRefusedBeforeTheStackRunsOut) {
  // Each level: label "", comments "", time, one child folder.
  auto nested = [](unsigned nLevels) {
    CBytes b;
    b.Str8(0, "").Str8(0, "").D(0);
    // Each level opens inside the one before: a child count of 1, the tag, then the start of the
    // child's body. Only the first tag spells out the class; the later ones refer to it by 0x8001.
    for (unsigned i = 0; i < nLevels; ++i) {
      b.W(1);
      if (i == 0)
        b.W(0xFFFF).W(1).W(14).T("CFTPSiteFolder");
      else
        b.W(0x8001);
      b.Str8(0, "").Str8(0, "").D(0);
    }
    b.W(0).W(0);  // the innermost folder's lists
    // A folder's site list comes after all its child folders, so these counts pile up at the end,
    // one for each folder above the innermost, the root included.
    for (unsigned i = 0; i < nLevels; ++i) b.W(0);  // the site lists on the way out
    return b.Get();
  };
  // That many levels below the root make kMaxDepth folders on the path when the root is counted,
  // and this must still load.
  const Bytes ok = nested(CFTPArchiveReader::kMaxDepth - 1);
  CFTPArchiveReader r1(ok.data(), ok.size());
  CFTPSiteFolder f1;
  EXPECT_NO_THROW(f1.Load(r1));
  EXPECT_EQ(r1.Remaining(), 0u);

  // The stream is well formed to its end, so the refusal has to come from the depth. One nested
  // call per level would otherwise go 100000 deep.
  const Bytes deep = nested(100000);
  CFTPArchiveReader r2(deep.data(), deep.size());
  CFTPSiteFolder f2;
  EXPECT_THROW(f2.Load(r2), CFTPArchiveException);
}

TEST(ArchiveObjects, BigIndexesUseTheLongTags) {
  // 40000 objects of class A push the indexes past 0x7FFE: the class of a
  // later object and a reference to an earlier one need the DWORD forms.
  const CFTPClassInfo a{"A", 1}, b{"B", 1};
  // Only the addresses matter, as the identities of the objects; the vector has its full size from
  // the start so that they don't move.
  std::vector<int> objects(40002);
  CFTPArchiveWriter w;
  // True means that the object is new and its body would follow. The first call uses two indexes,
  // for class and object, and the later ones use one each, so objects[i] gets index i + 2.
  for (int i = 0; i < 40000; ++i) ASSERT_TRUE(w.WriteObjectTag(&objects[i], a));
  // Indexes: class A 1, objects 2 .. 40001.
  const size_t nBefore = w.Data().size();
  ASSERT_TRUE(w.WriteObjectTag(&objects[40000], b));   // new class B (40002), object 40003
  ASSERT_TRUE(w.WriteObjectTag(&objects[40001], b));   // class B again: big class tag
  // False means that a reference was written and no body may follow; null gives false as well.
  ASSERT_FALSE(w.WriteObjectTag(&objects[39999], a));  // object 40001 again: big object tag
  ASSERT_FALSE(w.WriteObjectTag(&objects[5], a));      // object 7 again: small tag
  ASSERT_FALSE(w.WriteObjectTag(nullptr, a));
  const Bytes tail(w.Data().begin() + static_cast<long>(nBefore), w.Data().end());
  // A long tag is 0x7FFF and a DWORD, whose top bit marks a class: 0x80000000 | 40002 is class B,
  // while a plain 40001 is an object. Index 7 still fits in a WORD.
  const Bytes expected = CBytes()
                             .W(0xFFFF).W(1).W(1).T("B")
                             .W(0x7FFF).D(0x80000000u | 40002)
                             .W(0x7FFF).D(40001)
                             .W(0x0007)
                             .W(0x0000);
  EXPECT_EQ(tail, expected);
  // The first ones: a new class, then the small class tag.
  EXPECT_EQ(Prefix(ToBytes(w.Data()), 9), (CBytes().W(0xFFFF).W(1).W(1).T("A").W(0x8001).Get()));

  CFTPArchiveReader r(w.Data().data(), w.Data().size());
  for (int i = 0; i < 40000; ++i) {
    // No bodies were written, so the tags follow one another directly.
    const auto tag = r.ReadObjectTag();
    ASSERT_EQ(tag.m_kind, CFTPArchiveReader::CObjectTag::New);
    ASSERT_EQ(tag.m_nIndex, static_cast<uint32_t>(i + 2));
    // The reader gives out the index, and the caller enters the object under it; the references to
    // objects 7 and 40001 at the end are resolved through these entries.
    r.SetObject(tag.m_nIndex, &objects[i]);
  }
  auto tag = r.ReadObjectTag();
  EXPECT_EQ(tag.m_strClass, "B");
  // The new class B took 40002 first, so its object is 40003.
  EXPECT_EQ(tag.m_nIndex, 40003u);
  tag = r.ReadObjectTag();
  EXPECT_EQ(tag.m_kind, CFTPArchiveReader::CObjectTag::New);
  // This tag holds only the class index, and the name comes from the reader's table. A reference
  // uses up no index, so the object is 40004.
  EXPECT_EQ(tag.m_strClass, "B");
  EXPECT_EQ(tag.m_nIndex, 40004u);
  tag = r.ReadObjectTag();
  EXPECT_EQ(tag.m_kind, CFTPArchiveReader::CObjectTag::Earlier);
  // Index 40001 minus 2 is 39999, the last object of the loop.
  EXPECT_EQ(tag.m_pObject, &objects[39999]);
  tag = r.ReadObjectTag();
  EXPECT_EQ(tag.m_kind, CFTPArchiveReader::CObjectTag::Earlier);
  EXPECT_EQ(tag.m_pObject, &objects[5]);
  EXPECT_EQ(r.ReadObjectTag().m_kind, CFTPArchiveReader::CObjectTag::Null);
  EXPECT_EQ(r.Remaining(), 0u);
}

}  // namespace
