/*
 * Checks how the command stack registers, finds and removes commands by group, and that the system
 * registry holds the stack and the linker. The handlers are told apart by address and are not run.
 * The tests share one process-wide stack, so the fixture clears its two groups after each of its
 * tests.
 */
#include "runtime/acrx.h"

#include <gtest/gtest.h>

namespace {

int g_calls = 0;
void commandA()
{
    ++g_calls;
}
void commandB()
{
    g_calls += 10;
}

class CommandStackTest : public ::testing::Test {
protected:
    // Either group may be absent by now, in which case removeGroup answers eKeyNotFound; the
    // results are therefore ignored.
    void TearDown() override
    {
        acedRegCmds->removeGroup(L"T_GROUP");
        acedRegCmds->removeGroup(L"T_OTHER");
    }
};

TEST_F(CommandStackTest, LooksUpLocalAndGlobalNamesWithoutRegardToCase)
{
    ASSERT_EQ(acedRegCmds->addCommand(L"T_GROUP", L"_TPLANIVO", L"TPLANIVO",
                                      ACRX_CMD_MODAL | ACRX_CMD_USEPICKSET | ACRX_CMD_REDRAW,
                                      commandA),
              Acad::eOk);
    ASSERT_EQ(acedRegCmds->addCommand(L"T_GROUP", L"_TPLVO", L"TPLVO", 6, commandA), Acad::eOk);
    // A typed name may be the local one or the global one with its underscore, in any case; the
    // three flags passed above must combine to 6.
    for (const wchar_t* typed : {L"TPLANIVO", L"tplanivo", L"_TPLANIVO", L"_tPlanivo"}) {
        AcEdCommand* cmd = acedRegCmds->lookupTyped(typed);
        ASSERT_NE(cmd, nullptr) << typed;
        EXPECT_EQ(cmd->functionAddr(), &commandA);
        EXPECT_EQ(cmd->commandFlags(), 6);
        EXPECT_STREQ(cmd->groupName(), L"T_GROUP");
    }
    // The global lookup succeeds without the underscore the name was registered with.
    EXPECT_NE(acedRegCmds->lookupGlobalCmd(L"TPLVO"), nullptr);
    EXPECT_NE(acedRegCmds->lookupLocalCmd(L"tplvo"), nullptr);
    EXPECT_EQ(acedRegCmds->lookupTyped(L"TPLAN"), nullptr);
}

TEST_F(CommandStackTest, RefusesDuplicatesAndBadArguments)
{
    ASSERT_EQ(acedRegCmds->addCommand(L"T_GROUP", L"_TONE", L"TONE", 0, commandA), Acad::eOk);
    // A clash in either name is enough: here the global name repeats, next the local one does in
    // another case.
    EXPECT_EQ(acedRegCmds->addCommand(L"T_GROUP", L"_TONE", L"TTWO", 0, commandB),
              Acad::eDuplicateKey);
    EXPECT_EQ(acedRegCmds->addCommand(L"T_GROUP", L"_TTWO", L"tone", 0, commandB),
              Acad::eDuplicateKey);
    EXPECT_EQ(acedRegCmds->addCommand(L"", L"_X", L"X", 0, commandB), Acad::eInvalidInput);
    EXPECT_EQ(acedRegCmds->addCommand(L"T_GROUP", L"_X", L"X", 0, nullptr), Acad::eInvalidInput);
    AcEdCommand* returned = nullptr;
    // Both names were used in the refused calls above, so success here shows that a refusal leaves
    // nothing registered.
    EXPECT_EQ(acedRegCmds->addCommand(L"T_GROUP", L"_TTWO", L"TTWO", 0, commandB, nullptr, -1,
                                      AcRxResourceInstance::empty(), &returned),
              Acad::eOk);
    ASSERT_NE(returned, nullptr);
    EXPECT_STREQ(returned->localName(), L"TTWO");
}

TEST_F(CommandStackTest, RemovingTheGroupRemovesEveryCommandOfIt)
{
    acedRegCmds->addCommand(L"T_GROUP", L"_TONE", L"TONE", 0, commandA);
    acedRegCmds->addCommand(L"T_GROUP", L"_TTWO", L"TTWO", 0, commandA);
    acedRegCmds->addCommand(L"T_OTHER", L"_TTHREE", L"TTHREE", 0, commandB);
    EXPECT_EQ(acedRegCmds->removeGroup(L"t_group"), Acad::eOk);
    EXPECT_EQ(acedRegCmds->lookupTyped(L"TONE"), nullptr);
    EXPECT_EQ(acedRegCmds->lookupTyped(L"_TTWO"), nullptr);
    EXPECT_NE(acedRegCmds->lookupTyped(L"TTHREE"), nullptr);
    EXPECT_EQ(acedRegCmds->removeGroup(L"T_GROUP"), Acad::eKeyNotFound);
    EXPECT_EQ(acedRegCmds->removeCmd(L"T_OTHER", L"TTHREE"), Acad::eOk);
    EXPECT_EQ(acedRegCmds->lookupTyped(L"TTHREE"), nullptr);
}

TEST_F(CommandStackTest, TheNewestGroupWinsAName)
{
    acedRegCmds->addCommand(L"T_GROUP", L"_TSAME", L"TSAME", 0, commandA);
    // Names must be unique within a group only; the later group hides the earlier one until it is
    // removed.
    acedRegCmds->addCommand(L"T_OTHER", L"_TSAME", L"TSAME", 0, commandB);
    EXPECT_EQ(acedRegCmds->lookupTyped(L"TSAME")->functionAddr(), &commandB);
    acedRegCmds->removeGroup(L"T_OTHER");
    EXPECT_EQ(acedRegCmds->lookupTyped(L"TSAME")->functionAddr(), &commandA);
}

TEST(SystemRegistry, HoldsTheLinkerAndTheCommandStackUnderTheirNames)
{
    EXPECT_EQ(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER), acrxDynamicLinker);
    EXPECT_EQ(acrxSysRegistry()->at(ACRX_COMMAND_DOCK), acedRegCmds);
    // The key is spelled out here to pin its text, and the cast gives null for an object of
    // another class.
    EXPECT_NE(AcRxDynamicLinker::cast(acrxSysRegistry()->at(L"DynamicLinker")), nullptr);
    EXPECT_EQ(AcEdCommandStack::cast(acrxSysRegistry()->at(L"DynamicLinker")), nullptr);
}

}  // namespace
