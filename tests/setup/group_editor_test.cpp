/*
 * Tests a group editor that works on its own copy of the station's groups. SetUp names probes 1,
 * 3, 12 and 40 and gives group 1 four members with their marker places. The tests check the list
 * texts, that removals, additions and renames touch only the copy until Store writes it back, the
 * cap of 64 members per group, and that a failed write leaves both the station's groups and the
 * editor's copy as they were.
 */
#include "setup/GroupEditor.h"
#include "support/TempStation.h"
#include <gtest/gtest.h>
#include <QDir>

namespace {

class GroupEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int p : {1, 3, 12, 40}) st().probes[p].Name = QStringLiteral("Sonda %1").arg(p);
        GroupRecord& g = st().groups[1];
        g.Name = "Areál";
        g.MapFile = "mapa1.bmp";
        g.MemberCount = 4;
        const int members[] = {3, 12, 40, 1};
        // Members are indexed from 1, and member k sits at (100*k, 10*k), so member 2 (probe 12)
        // is at (200, 20); the removal test uses these places to see that each later member keeps
        // its own.
        for (int k = 1; k <= 4; ++k) {
            g.Members[size_t(k)].ProbeNumber = qint16(members[k - 1]);
            g.Members[size_t(k)].X = 100 * k;
            g.Members[size_t(k)].Y = 10 * k;
        }
    }
    Station& st() { return *temp.station; }
    TempStation temp;
};

TEST_F(GroupEditorTest, ListsShowNamedProbesAndEveryMember) {
    st().groups[2].MemberCount = 3;
    st().groups[2].Members[1].ProbeNumber = 5;   // a slot without a name
    st().groups[2].Members[2].ProbeNumber = 0;   // not listed
    st().groups[2].Members[3].ProbeNumber = 70;  // no such slot
    GroupEditor editor(st());
    // All-probe entries list only probes that have a name, with the number right-aligned to two
    // places; member entries are unpadded and keep the group's order, so probe 1 comes last.
    EXPECT_EQ(editor.AllProbeEntries(),
              (QStringList{" 1 : Sonda 1", " 3 : Sonda 3", "12 : Sonda 12", "40 : Sonda 40"}));
    EXPECT_EQ(editor.MemberEntries(1),
              (QStringList{"3 : Sonda 3", "12 : Sonda 12", "40 : Sonda 40", "1 : Sonda 1"}));
    // A member without a name or outside the table still shows as "number : ", while probe number
    // 0 is dropped.
    EXPECT_EQ(editor.MemberEntries(2), (QStringList{"5 : ", "70 : "}));
    EXPECT_EQ(editor.Name(1), QString::fromUtf8("Areál"));
}

TEST_F(GroupEditorTest, RemovingAMiddleMemberKeepsEveryOtherMarkerPlace) {
    GroupEditor editor(st());
    // The member index is counted from 0, so index 1 is the second member, probe 12.
    editor.RemoveMember(1, 1);  // "12 : Sonda 12"
    ASSERT_EQ(editor.Store(st()), "");
    const GroupRecord& g = st().groups[1];
    ASSERT_EQ(g.MemberCount, 3);
    const struct {
        int probe, x, y;
    } expected[] = {{3, 100, 10}, {40, 300, 30}, {1, 400, 40}};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g.Members[size_t(k)].ProbeNumber, expected[k - 1].probe);
        EXPECT_EQ(g.Members[size_t(k)].X, expected[k - 1].x);
        EXPECT_EQ(g.Members[size_t(k)].Y, expected[k - 1].y);
    }
    // A stored group that still has members gets its menu item switched on.
    EXPECT_TRUE(QFile::exists(temp.File("DIDU.SKU")));
    EXPECT_TRUE(st().groups.MenuEnabled[1]);
}

TEST_F(GroupEditorTest, EditsStayInTheCopyUntilStored) {
    {
        GroupEditor editor(st());
        editor.RemoveAll(1);
        editor.SetName(1, "jiný");
        editor.AddAll(2);
    }  // closed without "&Ok"
    EXPECT_EQ(st().groups[1].MemberCount, 4);
    EXPECT_EQ(st().groups[1].Members[2].ProbeNumber, 12);
    EXPECT_EQ(st().groups[1].Name, QString::fromUtf8("Areál"));
    EXPECT_EQ(st().groups[2].MemberCount, 0);
}

TEST_F(GroupEditorTest, AddingStopsAtSixtyFourMembers) {
    for (int p = 1; p <= 64; ++p) st().probes[p].Name = QStringLiteral("S%1").arg(p);
    GroupEditor editor(st());
    // An index of -1 adds nothing yet still returns true; false comes only when the group is full.
    EXPECT_TRUE(editor.AddProbe(2, -1));  // nothing selected: nothing added
    EXPECT_EQ(editor.MemberCount(2), 0);
    EXPECT_TRUE(editor.AddAll(2));
    EXPECT_EQ(editor.MemberCount(2), 64);
    EXPECT_FALSE(editor.AddProbe(2, 0));
    EXPECT_EQ(editor.MemberCount(2), 64);
    // Group 1 fills up to 64, and false says that not all 64 probes fitted.
    EXPECT_FALSE(editor.AddAll(1));  // 4 members + 64
    EXPECT_EQ(editor.MemberCount(1), 64);
}

TEST_F(GroupEditorTest, EmptyGroupIsStoredWithoutMembersAndItsMenuOff) {
    GroupEditor editor(st());
    editor.RemoveAll(1);
    ASSERT_EQ(editor.Store(st()), "");
    EXPECT_EQ(st().groups[1].MemberCount, 0);
    EXPECT_FALSE(st().groups.MenuEnabled[1]);
}

TEST_F(GroupEditorTest, FailedWriteLeavesTheStationsGroupsAndTheEdits) {
    // A folder at the file's name makes the write fail.
    ASSERT_TRUE(QDir(temp.dir.path()).mkdir("DIDU.SKU"));
    GroupEditor editor(st());
    editor.RemoveMember(1, 0);
    EXPECT_NE(editor.Store(st()), "");
    EXPECT_EQ(st().groups[1].MemberCount, 4);
    EXPECT_EQ(st().groups[1].Members[1].ProbeNumber, 3);
    // The editor's copy still holds the removal, so the user can try again.
    EXPECT_EQ(editor.MemberCount(1), 3);
}

}  // namespace
