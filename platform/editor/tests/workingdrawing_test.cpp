/*
 * Runs the command-side functions against a real drawing: system variables, selection sets,
 * prompts for text, keywords and points, and the document lock. The fixture reads the floor plan,
 * makes it the working database and opens it as the current document, and takes this down in
 * reverse after each test. Prompts are answered from the script queue, so a test feeds its lines
 * before it calls the function that asks. Selection sets and strings handed out by these calls
 * belong to the caller, and the tests free them.
 */
#include "editor/tests/capturedcommandline.h"
#include "database/dbdatabase.h"
#include "editor/aced.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// The bundled floor plan (four objects in model space, INSUNITS 6) as the working drawing.
class WorkingDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created without the default contents, because a drawing file is about to be read into
        // it.
        db.reset(new AcDbDatabase(false, true));
        // A failure here skips the test body, but TearDown still runs and so has to cope with a
        // half-finished setup.
        ASSERT_EQ(
            db->readDxfFile(
                PlvFromUtf8(std::string(PLANIVO_SOURCE_DIR) + "/examples/floorplan.dxf").c_str()),
            Acad::eOk);
        acdbHostApplicationServices()->setWorkingDatabase(db.get());
        PlvOpenDocument(db.get(), L"floorplan.dxf");
        PlvResetSysVars();
    }
    void TearDown() override
    {
        // The pickfirst set and the document refer to the database, and the host holds only a
        // plain pointer to it, so all three are cleared before the database is destroyed.
        acedSSSetFirst(nullptr, nullptr);
        PlvCloseDocument();
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        db.reset();
        PlvResetSysVars();
    }
    std::unique_ptr<AcDbDatabase> db;
};

TEST_F(WorkingDrawing, SystemVariablesByTypeWithDrawingValuesInTheDrawing)
{
    resbuf rb{};
    ASSERT_EQ(acedGetVar(L"INSUNITS", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTSHORT);
    EXPECT_EQ(rb.resval.rint, 6);

    struct Case {
        const wchar_t* name;
        resbuf value;
        int rc;
    };
    auto shortRb = [](short v) {
        resbuf r{};
        r.restype = RTSHORT;
        r.resval.rint = v;
        return r;
    };
    auto realRb = [](double v) {
        resbuf r{};
        r.restype = RTREAL;
        r.resval.rreal = v;
        return r;
    };
    // Order matters, as a refused value must leave the one set before it. OSMODE refuses a real
    // because it holds a short, and VIEWSIZE is read-only here. INSUNITS refuses 25, FILLMODE
    // takes only 0 or 1, and TEXTSIZE must be above 0. Case in names is ignored.
    Case cases[] = {
        {L"SNAPMODE", shortRb(1), RTNORM},   {L"snapmode", shortRb(0), RTNORM},
        {L"OSMODE", realRb(1.0), RTERROR},   {L"VIEWSIZE", realRb(5.0), RTERROR},
        {L"NOSUCHVAR", shortRb(1), RTERROR}, {L"INSUNITS", shortRb(4), RTNORM},
        {L"INSUNITS", shortRb(25), RTERROR}, {L"FILLMODE", shortRb(0), RTNORM},
        {L"FILLMODE", shortRb(2), RTERROR},  {L"TEXTSIZE", realRb(0.0), RTERROR},
        {L"TEXTSIZE", realRb(0.35), RTNORM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(acedSetVar(c.name, &c.value), c.rc) << c.name;
    // Read from the database itself, which shows that these variables are stored in the drawing
    // and that the refused 25 did not replace the 4.
    EXPECT_EQ(db->insunits(), 4);
    EXPECT_FALSE(db->fillmode());
    EXPECT_DOUBLE_EQ(db->textsize(), 0.35);

    resbuf size = realRb(250.0);
    // The internal setter may write VIEWSIZE, which acedSetVar has just refused.
    EXPECT_EQ(PlvSetSysVarInternal(L"VIEWSIZE", &size), RTNORM);
    ASSERT_EQ(acedGetVar(L"VIEWSIZE", &rb), RTNORM);
    EXPECT_DOUBLE_EQ(rb.resval.rreal, 250.0);
    ASSERT_EQ(acedGetVar(L"SCREENSIZE", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTPOINT);
    EXPECT_GT(rb.resval.rpoint[1], 0.0);
    ASSERT_EQ(acedGetVar(L"CLAYER", &rb), RTNORM);
    ASSERT_EQ(rb.restype, RTSTR);
    EXPECT_STREQ(rb.resval.rstring, L"0");
    // acedGetVar allocates the string for a text variable, and the caller has to free it.
    acutDelString(rb.resval.rstring);
    EXPECT_TRUE(PlvSetSysVarFromText(L"SNAPMODE", L"1"));
    // The text must fit the type of the variable: a short takes neither a fraction nor a word.
    EXPECT_FALSE(PlvSetSysVarFromText(L"SNAPMODE", L"1.5"));
    EXPECT_FALSE(PlvSetSysVarFromText(L"SNAPMODE", L"one"));
}

TEST_F(WorkingDrawing, SelectionSetsNameObjectsAndAreFreed)
{
    // Compared again near the end, so a set that was not freed shows up as a higher count.
    const size_t before = PlvLiveSelectionSets();
    ads_name all = {0, 0};
    ASSERT_EQ(acedSSGet(L"_X", nullptr, nullptr, nullptr, all), RTNORM);
    Adesk::Int32 length = 0;
    ASSERT_EQ(acedSSLength(all, &length), RTNORM);
    EXPECT_EQ(length, 4);
    ads_name ent;
    ASSERT_EQ(acedSSName(all, 3, ent), RTNORM);
    AcDbObjectId id;
    ASSERT_EQ(acdbGetObjectId(id, ent), Acad::eOk);
    EXPECT_TRUE(id.isValid());
    ads_name back;
    ASSERT_EQ(acdbGetAdsName(back, id), Acad::eOk);
    EXPECT_TRUE(ads_name_equal(back, ent));
    EXPECT_EQ(acedSSMemb(ent, all), RTNORM);
    // Indexes start at 0, so with four objects 3 is the last one, and 4 and -1 are refused.
    EXPECT_EQ(acedSSName(all, 4, ent), RTERROR);
    EXPECT_EQ(acedSSName(all, -1, ent), RTERROR);
    ads_name last;
    ASSERT_EQ(acdbEntLast(last), RTNORM);
    EXPECT_TRUE(ads_name_equal(last, back));

    // The pickfirst set is a copy: freeing the set it came from leaves it.
    ASSERT_EQ(acedSSSetFirst(all, nullptr), RTNORM);
    ASSERT_EQ(acedSSFree(all), RTNORM);
    // The name still holds its old numbers after the free, but it is no longer known, so using it
    // or freeing it again gives an error.
    EXPECT_EQ(acedSSLength(all, &length), RTERROR);
    EXPECT_EQ(acedSSFree(all), RTERROR);
    ads_name implied = {0, 0};
    ASSERT_EQ(acedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTNORM);
    ASSERT_EQ(acedSSLength(implied, &length), RTNORM);
    EXPECT_EQ(length, 4);
    // The set returned for "_I" is separate from the pickfirst set and has to be freed on its own.
    acedSSFree(implied);

    resbuf off{};
    off.restype = RTSHORT;
    off.resval.rint = 0;
    acedSetVar(L"PICKFIRST", &off);
    ads_name none = {0, 0};
    // With PICKFIRST at 0 the implied selection is not handed out, and the name stays nil.
    EXPECT_NE(acedSSGet(L"_I", nullptr, nullptr, nullptr, none), RTNORM);
    EXPECT_TRUE(ads_name_nil(none));
    ASSERT_EQ(acedSSSetFirst(nullptr, nullptr), RTNORM);
    EXPECT_EQ(PlvLiveSelectionSets(), before);
    EXPECT_EQ(acedSSLength(none, &length), RTERROR);
}

TEST_F(WorkingDrawing, TheSelectionPromptTakesItsAnswersFromTheInput)
{
    CapturedCommandLine out;
    // ALL selects the four objects, R switches to removing, L takes out the last one, A switches
    // back to adding, and the empty line ends the selection with three.
    FeedScript({L"ALL", L"R", L"L", L"A", L""});
    // The first text is the prompt for adding and the second the one for removing. The second is
    // empty, so the standard "Remove objects:" appears in the output.
    const ACHAR* prompts[2] = {L"Select objects or [SEttings/ABout]:", L""};
    ads_name ss = {0, 0};
    ASSERT_EQ(acedSSGet(L"_:$:K", prompts, L"SEttings ABout _ SEttings ABout", nullptr, ss),
              RTNORM);
    Adesk::Int32 length = 0;
    acedSSLength(ss, &length);
    EXPECT_EQ(length, 3);
    acedSSFree(ss);
    EXPECT_NE(out.text().find(L"Select objects or [SEttings/ABout]: ALL\n4 found"),
              std::wstring::npos)
        << out.text();
    EXPECT_NE(out.text().find(L"Remove objects: L\n1 found, 1 removed, 3 total"),
              std::wstring::npos)
        << out.text();
}

// A result that is not null tells acedSSGet to end the selection and return RTKWORD.
resbuf* stopOnKeyword(const ACHAR*)
{
    return acutNewRb(RTSTR);
}

TEST_F(WorkingDrawing, AKeywordEndsThePromptWithoutACallbackOrWhenTheCallbackSaysSo)
{
    CapturedCommandLine out;
    const ACHAR* prompts[2] = {L"Pick:", L""};
    ads_name ss = {0, 0};
    ACHAR kw[32];
    FeedScript({L"ab"});
    EXPECT_EQ(acedSSGet(L"_:$:K", prompts, L"SEttings ABout _ SEttings ABout", nullptr, ss),
              RTKWORD);
    // acedSSGet reports only that a keyword was given; acedGetInput then fetches its global name,
    // here ABout for the typed "ab".
    ASSERT_EQ(acedGetInput(kw), RTNORM);
    EXPECT_STREQ(kw, L"ABout");

    PlvKwordCallback previous = nullptr;
    // The callback outlasts a single call of acedSSGet, so the previous one is saved here and put
    // back at the end.
    acedSSGetKwordCallbackPtr(&previous);
    acedSSSetKwordCallbackPtr(stopOnKeyword);
    FeedScript({L"_SE"});
    EXPECT_EQ(acedSSGet(L"_:$:K", prompts, L"SEttings ABout _ SEttings ABout", nullptr, ss),
              RTKWORD);
    acedSSSetKwordCallbackPtr(previous);
}

TEST_F(WorkingDrawing, StringAndKeywordPrompts)
{
    CapturedCommandLine out;
    ACHAR text[16];
    ACHAR small[8];
    FeedScript({L"two words", L"two words", L"a very long answer"});
    // The first argument decides about blanks: 1 takes the whole line, 0 stops at the first blank.
    // What follows that blank is dropped and does not answer the next prompt.
    ASSERT_EQ(acedGetString(1, L"Text:", text), RTNORM);
    EXPECT_STREQ(text, L"two words");
    ASSERT_EQ(acedGetString(0, L"Word:", text), RTNORM);
    EXPECT_STREQ(text, L"two");
    EXPECT_EQ(acedGetString(1, L"Text:", small), RTINPUTTRUNCATED);
    // The size is taken from the array itself: eight places hold seven characters and the
    // terminating null.
    EXPECT_STREQ(small, L"a very ");

    ACHAR kw[16];
    // "wrong" matches no keyword, so it is reported as a script error and the prompt reads on to
    // "cl", which is enough for CLose.
    FeedScript({L"wrong", L"cl"});
    acedInitGet(0, L"Open CLose _ Open CLose");
    ASSERT_EQ(acedGetKword(L"[Open/CLose]:", kw), RTNORM);
    EXPECT_STREQ(kw, L"CLose");
    EXPECT_TRUE(PlvScriptErrorReported());
    FeedScript({L""});
    EXPECT_EQ(acedGetKword(L"[Open/CLose]:", kw), RTNONE);
}

TEST_F(WorkingDrawing, TheDocumentLockIsReentrantAndNeverHangsAnotherThread)
{
    AcApDocument* doc = acDocManager->curDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->database(), db.get());
    // A short limit, so that the second thread's attempt fails quickly while the lock is held.
    PlvSetDocumentLockTimeout(50);
    {
        AcAxDocLock outer(db.get());
        ASSERT_EQ(outer.lockStatus(), Acad::eOk);
        AcAxDocLock inner(db.get());
        EXPECT_EQ(inner.lockStatus(), Acad::eOk);
        EXPECT_EQ(doc->myLockMode(), AcAp::kWrite);
        Acad::ErrorStatus other = Acad::eOk;
        // Another thread is needed because this one may take the lock again at will. It is joined
        // in the same statement, so its result is complete before it is read.
        std::thread([&] {
            AcAxDocLock lock(db.get());
            other = lock.lockStatus();
        }).join();
        EXPECT_EQ(other, Acad::eLockViolation);
    }
    Acad::ErrorStatus later = Acad::eNotApplicable;
    // Both locks were released at the end of the block, so another thread now gets the lock.
    std::thread([&] {
        AcAxDocLock lock(db.get());
        later = lock.lockStatus();
    }).join();
    EXPECT_EQ(later, Acad::eOk);
    EXPECT_EQ(acDocManager->unlockDocument(doc), Acad::eNotApplicable);
    AcAxDocLock noDb(static_cast<AcDbDatabase*>(nullptr));
    EXPECT_EQ(noDb.lockStatus(), Acad::eNoDatabase);
    PlvSetDocumentLockTimeout(120000);
}

TEST_F(WorkingDrawing, AStringSentToTheCommandLineCancelsTheWaitingPrompt)
{
    CapturedCommandLine out;
    // The second argument leaves the script open, so more input can still arrive; the test closes
    // it itself at the end.
    FeedScript({L"1,1"}, false);
    // The character \x03 is Ctrl+C. It goes ahead of the waiting "1,1", so the first prompt is
    // cancelled and the point is still there for the second.
    ASSERT_EQ(
        acDocManager->sendStringToExecute(acDocManager->curDocument(), L"\x03", false, true, false),
        Acad::eOk);
    ads_point pt;
    EXPECT_EQ(acedGetPoint(nullptr, L"\nPick internal point:", pt), RTCAN);
    EXPECT_EQ(acedGetPoint(nullptr, L"\nPick internal point:", pt), RTNORM);
    PlvInputClose();
}

}  // namespace
