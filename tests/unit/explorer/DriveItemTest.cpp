// Drive items from the drive table: kind, readiness, label, space, names.
#include <gtest/gtest.h>

#include "ExplorerTestEnv.h"
#include "explorer/FTPVI.h"

using DriveItemTest = ExplorerDriveTest;

TEST_F(DriveItemTest, ReadableDriveShowsLabelCapacityAndSpace) {
  Folder("DATA");
  UseDrives("C=DATA");
  // Drives are numbered from A: as 0, so 2 is C:.
  CFTPVILocalDrive drive(2);
  EXPECT_TRUE(drive.IsLocalDrive());
  EXPECT_TRUE(drive.IsLocalContainer());
  EXPECT_EQ(drive.GetKind(), CFTPVI::FixedDrive);
  EXPECT_EQ(drive.GetImage(), 4);
  EXPECT_EQ(drive.GetSelectedImage(), 4);
  EXPECT_TRUE(drive.IsReady());
  // UseDrives maps C: to the folder DATA, and the label expected is that folder's name.
  EXPECT_EQ(drive.GetVolumeLabel(), "DATA");
  EXPECT_EQ(drive.GetName(), "DATA(C:)");
  EXPECT_EQ(drive.GetRootPath(), "C:/");
  EXPECT_EQ(drive.GetPathSegment(), "C:");
  EXPECT_GT(drive.GetSize(), 0u);
  EXPECT_EQ(drive.GetFreeBytes() + drive.GetUsedBytes(), drive.GetSize());
  EXPECT_EQ(drive.GetSizeText(), CFTPVI::FormatGrouped(drive.GetSize()));
  EXPECT_EQ(drive.GetModifiedText(), "N/A");
  EXPECT_FALSE(drive.CanRename());
  EXPECT_TRUE(drive.CanHoldFiles());

  // The name is put together from the label and the letter, so a new label shows at once, and an
  // empty one leaves just the letter in brackets.
  drive.SetVolumeLabel("BACKUP");
  EXPECT_EQ(drive.GetName(), "BACKUP(C:)");
  drive.SetVolumeLabel("");
  EXPECT_EQ(drive.GetName(), "(C:)");
}

TEST_F(DriveItemTest, UnreadableDriveIsShownNotReady) {
  UseDrives("D=missing");  // the table names a folder that is not there
  for (int nDrive : {3, 16}) {  // D: of the table, Q: not in it
    SCOPED_TRACE(nDrive);
    CFTPVILocalDrive drive(nDrive);
    EXPECT_EQ(drive.GetKind(), CFTPVI::FixedDrive);
    EXPECT_FALSE(drive.IsReady());
    EXPECT_EQ(drive.GetName(), std::string("(") + drive.GetLetter() + ":)");
    EXPECT_EQ(drive.GetSize(), 0u);
    EXPECT_EQ(drive.GetSizeText(), "Not Ready");
    EXPECT_EQ(drive.GetModifiedText(), "N/A");
    // Forcing the read does not help when there is no folder behind the letter.
    drive.Refresh(true);
    EXPECT_FALSE(drive.IsReady());
  }
}

// A: and B: are floppy drives whatever the table says, and are only read
// when forced, so that building the tree touches no removable medium.
TEST_F(DriveItemTest, FloppyIsReadOnlyWhenForced) {
  Folder("FLOPPY");
  Folder("C");
  UseDrives("A=FLOPPY;C=C");
  CFTPVILocalDrive floppy(0);
  EXPECT_EQ(floppy.GetKind(), CFTPVI::FloppyDrive);
  EXPECT_EQ(floppy.GetImage(), 3);
  EXPECT_FALSE(floppy.IsReady());
  EXPECT_EQ(floppy.GetName(), "(A:)");
  // An unforced refresh leaves a floppy unread even though its folder exists; only the forced one
  // below fills in label and size.
  floppy.Refresh(false);
  EXPECT_FALSE(floppy.IsReady());
  floppy.Refresh(true);
  EXPECT_TRUE(floppy.IsReady());
  EXPECT_EQ(floppy.GetName(), "FLOPPY(A:)");
  EXPECT_GT(floppy.GetSize(), 0u);

  CFTPVILocalDrive b(1);
  // B: is missing from the table and is a floppy drive all the same, because the letter decides
  // the kind.
  EXPECT_EQ(b.GetKind(), CFTPVI::FloppyDrive);
  EXPECT_EQ(b.GetName(), "(B:)");
}

TEST_F(DriveItemTest, CopiesKeepTheDriveFields) {
  Folder("C");
  UseDrives("C=C");
  CFTPVILocalDrive drive(2);
  // The label differs from the folder's name "C", so the copy can only have it from the original's
  // fields and not from a fresh read.
  drive.SetVolumeLabel("LBL");
  auto pClone = drive.Clone();
  ASSERT_TRUE(pClone->IsLocalDrive());
  // The cast is valid only because the assertion above has established that the clone is a drive.
  const auto& copy = static_cast<const CFTPVILocalDrive&>(*pClone);
  EXPECT_EQ(copy.GetDriveIndex(), 2);
  EXPECT_TRUE(copy.IsReady());
  EXPECT_EQ(copy.GetName(), "LBL(C:)");
  EXPECT_EQ(copy.GetVolumeLabel(), "LBL");
  EXPECT_EQ(copy.GetSize(), drive.GetSize());
  EXPECT_EQ(copy.GetFreeBytes(), drive.GetFreeBytes());
}

TEST_F(DriveItemTest, TheTopNodeGetsOneDrivePerLetterOfTheTable) {
  Folder("C");
  Folder("D");
  // The letters are given out of order, and A: names a folder that does not exist. The result is
  // in letter order and still holds A:, so a missing folder does not drop a drive.
  UseDrives("D=D;C=C;A=gone");
  const auto drives = MakePresentDriveItems();
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0]->GetName(), "(A:)");
  EXPECT_EQ(drives[0]->GetKind(), CFTPVI::FloppyDrive);
  EXPECT_EQ(drives[1]->GetName(), "C(C:)");
  EXPECT_EQ(drives[2]->GetName(), "D(D:)");
  EXPECT_EQ(drives[2]->GetDriveIndex(), 3);
}
