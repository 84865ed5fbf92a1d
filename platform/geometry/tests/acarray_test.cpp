/*
 * Runs a growable array of ints and doubles through its edits, searches and length changes,
 * checking contents after each group of steps. Each test builds on the state left by its earlier
 * lines, so their order matters.
 */
#include "runtime/acarray.h"

#include <gtest/gtest.h>

TEST(AcArray, AppendInsertRemoveKeepOrder)
{
    AcArray<int> a;
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.append(5), 0);
    EXPECT_EQ(a.append(7), 1);
    // Index 3 equals the length after the first insertion, so 9 goes on the end: 3, 5, 7, 9.
    a.insertAt(0, 3).insertAt(3, 9);
    ASSERT_EQ(a.length(), 4);
    EXPECT_EQ(a.first(), 3);
    EXPECT_EQ(a.last(), 9);
    EXPECT_TRUE(a.remove(7));
    EXPECT_FALSE(a.remove(42));
    a.removeFirst();
    ASSERT_EQ(a.logicalLength(), 2);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a.at(1), 9);
    a.removeLast();
    EXPECT_EQ(a.length(), 1);
    a.removeAll();
    EXPECT_TRUE(a.isEmpty());
}

TEST(AcArray, FindContainsAndStartIndex)
{
    AcArray<int> a{4, 8, 4, 2};
    int at = -1;
    EXPECT_TRUE(a.find(4, at));
    EXPECT_EQ(at, 0);
    // The search starts at index 1 but still reports a position counted from the array's start.
    EXPECT_TRUE(a.find(4, at, 1));
    EXPECT_EQ(at, 2);
    EXPECT_EQ(a.find(2), 3);
    EXPECT_EQ(a.find(99), -1);
    EXPECT_TRUE(a.contains(8));
    EXPECT_FALSE(a.contains(8, 2));
}

TEST(AcArray, LengthsReverseCopyAndPointer)
{
    AcArray<double> a;
    a.setLogicalLength(3);
    EXPECT_EQ(a.length(), 3);
    EXPECT_EQ(a[2], 0.0);
    a[0] = 1.0;
    a[2] = 3.0;
    a.reverse();
    EXPECT_EQ(a[0], 3.0);
    AcArray<double> b(a);
    b[0] = -1.0;
    EXPECT_EQ(a[0], 3.0);
    AcArray<double> c;
    c = b;
    EXPECT_EQ(c, b);
    EXPECT_EQ(c.asArrayPtr()[2], 1.0);
    // Shrinking the capacity below three elements also cuts the logical length.
    c.setPhysicalLength(1);
    EXPECT_EQ(c.length(), 1);
    EXPECT_GE(c.physicalLength(), 1);
}
