/*
 * Checks that a numeric code thrown inside an mrv_exception reaches the catcher: through a copy,
 * through a std::exception reference, and as zero when none was given. A cancel is such an
 * exception with code 755, thrown directly or by polling g_CancelFlag.
 */
#include "run/runflags.h"
#include "shell/mrvexception.h"

#include <gtest/gtest.h>

TEST(MrvException, CarriesItsCodeThroughCopies)
{
    try {
        ThrowCancel();
    } catch (const mrv_exception& e) {
        EXPECT_TRUE(IsCancel(e));
        const mrv_exception copy(e);
        EXPECT_EQ(GetMrvCode(copy), 755);
        return;
    }
    FAIL() << "the cancel was not caught as mrv_exception";
}

TEST(MrvException, IsAStandardException)
{
    try {
        throw MakeMrvException(42);
    } catch (const std::exception& e) {
        // The cast relies on catching by reference; a catch by value would slice the object down
        // to std::exception.
        const mrv_exception* mrv = dynamic_cast<const mrv_exception*>(&e);
        ASSERT_NE(mrv, nullptr);
        EXPECT_EQ(GetMrvCode(*mrv), 42);
        EXPECT_FALSE(IsCancel(*mrv));
        return;
    }
    FAIL();
}

TEST(MrvException, WithoutCodeReadsZero)
{
    EXPECT_EQ(GetMrvCode(mrv_exception()), 0);
}

TEST(MrvException, ThrowIfCancelledFollowsTheFlag)
{
    g_CancelFlag = false;
    EXPECT_NO_THROW(ThrowIfCancelled());
    g_CancelFlag = true;
    EXPECT_THROW(ThrowIfCancelled(), mrv_exception);
    // The flag is global, so it is cleared again for whatever test runs next.
    g_CancelFlag = false;
}

TEST(StatusCodes, Values)
{
    EXPECT_EQ(RESULT_DONE, 100);
    EXPECT_EQ(RESULT_EMPTY, 700);
    EXPECT_EQ(ERROR_CANCELLED_BY_USER, 755);
    EXPECT_EQ(PROGRESS_CANCELLED, 333);
}
