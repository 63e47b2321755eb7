#include "vq/array.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "vq/valid_name.hpp"

namespace {

const char* const kFields[] = {"Type", "BlockNodeStr", "Spec"};

// Every test must give back every array it made.
class HostArray : public ::testing::Test {
protected:
    void SetUp() override { baseline_ = vqhost::liveArrayCount(); }
    void TearDown() override {
        vqhost::clearArrayCreationFailure();
        EXPECT_EQ(vqhost::liveArrayCount(), baseline_);
    }
    long baseline_ = 0;
};

TEST_F(HostArray, StructFieldsRoundTripByPosition) {
    matrix::unique_array s(vqu::WqArrayUtil::SafeCreateStructMatrix(2, 1, 3, kFields));
    ASSERT_TRUE(s);
    EXPECT_TRUE(wqIsStruct(s.get()));
    EXPECT_EQ(wqGetM(s.get()), 2u);
    EXPECT_EQ(wqGetN(s.get()), 1u);
    ASSERT_EQ(wqGetNumberOfFields(s.get()), 3);
    EXPECT_STREQ(wqGetFieldNameByNumber(s.get(), 1), "BlockNodeStr");
    EXPECT_EQ(wqGetFieldNameByNumber(s.get(), 3), nullptr);

    const std::string bns = "top:5:9";
    wqSetFieldByNumber(s.get(), 0, 0, matrix::create("Block", 5));
    wqSetFieldByNumber(s.get(), 0, 1, matrix::create(bns, bns.size()));
    wqSetFieldByNumber(s.get(), 1, 0, matrix::create(u"Outport", 7));
    wqSetFieldByNumber(s.get(), 1, 2, matrix::create(std::string("|2trailing"), 2));

    EXPECT_STREQ(wqArrayToString(wqGetFieldByNumber(s.get(), 0, 0)), "Block");
    EXPECT_STREQ(wqArrayToString(wqGetFieldByNumber(s.get(), 0, 1)), "top:5:9");
    EXPECT_STREQ(wqArrayToString(wqGetFieldByNumber(s.get(), 1, 0)), "Outport");
    EXPECT_STREQ(wqArrayToString(wqGetFieldByNumber(s.get(), 1, 2)), "|2");
    // Unset fields and positions outside the array have no value.
    EXPECT_EQ(wqGetFieldByNumber(s.get(), 0, 2), nullptr);
    EXPECT_EQ(wqGetFieldByNumber(s.get(), 2, 0), nullptr);
    EXPECT_EQ(wqGetFieldByNumber(s.get(), 0, 3), nullptr);
    EXPECT_EQ(wqGetFieldByNumber(s.get(), 0, -1), nullptr);

    // A deep copy keeps every field and is independent of the original.
    matrix::unique_array copy(wqDuplicateArray(s.get()));
    ASSERT_TRUE(copy);
    s.reset();
    EXPECT_STREQ(wqArrayToString(wqGetFieldByNumber(copy.get(), 0, 1)), "top:5:9");
    EXPECT_EQ(wqGetFieldByNumber(copy.get(), 0, 2), nullptr);
}

TEST_F(HostArray, EmptyStructArrayHasNoRows) {
    matrix::unique_array s(vqu::WqArrayUtil::SafeCreateStructMatrix(0, 1, 3, kFields));
    ASSERT_TRUE(s);
    EXPECT_EQ(wqGetM(s.get()), 0u);
    EXPECT_EQ(wqGetFieldByNumber(s.get(), 0, 0), nullptr);
}

// Shapes read back from an edited model file can be anything; the value count must not wrap.
TEST_F(HostArray, ShapesWhoseValueCountDoesNotFitAreRefused) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    const struct {
        std::size_t m, n;
        int nfields;
    } structShapes[] = {
        {1, std::size_t{1} << 62, 4},  // m x n x fields wraps to no values at all
        {1, std::size_t{1} << 62, 3},  // fits in a size, not in a vector
        {std::size_t{1} << 32, std::size_t{1} << 32, 0},
        {kMax, 2, 1},
        {2, kMax, 0},
    };
    for (const auto& s : structShapes) {
        SCOPED_TRACE(std::to_string(s.m) + " x " + std::to_string(s.n) + " x " + std::to_string(s.nfields));
        const char* const names[] = {"A", "B", "C", "D"};
        EXPECT_EQ(vqu::WqArrayUtil::SafeCreateStructMatrix(s.m, s.n, s.nfields, names), nullptr);
    }
    using matrix::detail::ClassID;
    using matrix::detail::Complexity;
    EXPECT_EQ(matrix::detail::do_create_numeric(std::size_t{1} << 32, std::size_t{1} << 32, ClassID::Double,
                                                Complexity::Real),
              nullptr);
    EXPECT_EQ(matrix::detail::do_create_numeric(1, std::size_t{1} << 62, ClassID::Double, Complexity::Real),
              nullptr);
}

TEST_F(HostArray, FieldIndexesAreCheckedAgainstTheValuesHeld) {
    // Many rows, no columns: a real shape that holds no value.
    matrix::unique_array empty(vqu::WqArrayUtil::SafeCreateStructMatrix(std::size_t{1} << 32, 0, 3, kFields));
    ASSERT_TRUE(empty);
    EXPECT_EQ(wqGetM(empty.get()), std::size_t{1} << 32);
    EXPECT_EQ(wqGetFieldByNumber(empty.get(), 0, 0), nullptr);
    const long before = vqhost::liveArrayCount();
    wqSetFieldByNumber(empty.get(), 0, 0, wqCreateString("lost"));
    EXPECT_EQ(vqhost::liveArrayCount(), before);

    // Dimensions that claim more than the struct holds reach no further than its values.
    matrix::unique_array one(vqu::WqArrayUtil::SafeCreateStructMatrix(1, 1, 3, kFields));
    wqSetFieldByNumber(one.get(), 0, 2, wqCreateString("last"));
    one.get()->n = std::size_t{1} << 62;
    EXPECT_STREQ(wqArrayToString(wqGetFieldByNumber(one.get(), 0, 2)), "last");
    EXPECT_EQ(wqGetFieldByNumber(one.get(), 1, 0), nullptr);
    wqSetFieldByNumber(one.get(), 1, 0, wqCreateString("lost"));
    EXPECT_EQ(vqhost::liveArrayCount(), before + 2);  // the struct and its one value
}

TEST_F(HostArray, OnlyCharArraysGiveText) {
    const std::function<wqArray_tag*()> nonText[] = {
        [] { return wqCreateDoubleScalar(3); },
        [] { return wqCreateLogicalScalar(true); },
        [] { return vqu::WqArrayUtil::SafeCreateStructMatrix(1, 1, 3, kFields); },
    };
    for (const auto& make : nonText) {
        matrix::unique_array a(make());
        ASSERT_TRUE(a);
        EXPECT_FALSE(wqIsChar(a.get()));
        EXPECT_EQ(wqArrayToString(a.get()), nullptr);
        EXPECT_TRUE(vqsvGetUStringFromWqArray(a.get()).empty());
    }
    EXPECT_EQ(wqArrayToString(nullptr), nullptr);

    // The empty text is still text.
    matrix::unique_array empty(wqCreateString(""));
    EXPECT_STREQ(wqArrayToString(empty.get()), "");
    EXPECT_EQ(wqGetN(empty.get()), 0u);
}

TEST_F(HostArray, TextKeepsItsCharactersBothWays) {
    const std::u16string name = u"Mod\u00e8le_\u4e2d";
    matrix::unique_array u(matrix::create(name, name.size()));
    EXPECT_EQ(wqGetN(u.get()), name.size());
    EXPECT_EQ(vqsvGetUStringFromWqArray(u.get()), name);

    matrix::unique_array eight(wqCreateString(wqArrayToString(u.get())));
    EXPECT_EQ(vqsvGetUStringFromWqArray(eight.get()), name);
    EXPECT_STREQ(wqArrayToString(eight.get()), wqArrayToString(u.get()));
}

TEST_F(HostArray, ScalarsAndNumericData) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    matrix::unique_array n(wqCreateDoubleScalar(nan));
    EXPECT_TRUE(std::isnan(wqGetScalar(n.get())));
    matrix::unique_array zero(wqCreateDoubleScalar(0.0));
    EXPECT_EQ(wqGetScalar(zero.get()), 0.0);
    matrix::unique_array yes(wqCreateLogicalScalar(true)), no(wqCreateLogicalScalar(false));
    EXPECT_TRUE(wqIsLogical(yes.get()));
    EXPECT_EQ(wqGetScalar(yes.get()), 1.0);
    EXPECT_EQ(wqGetScalar(no.get()), 0.0);

    using matrix::detail::ClassID;
    using matrix::detail::Complexity;
    matrix::unique_array d(matrix::detail::do_create_numeric(1, 3, ClassID::Double, Complexity::Real));
    ASSERT_TRUE(wqIsDouble(d.get()));
    EXPECT_EQ(wqGetN(d.get()), 3u);
    double* pr = wqGetPr(d.get());
    ASSERT_NE(pr, nullptr);
    EXPECT_EQ(pr[0] + pr[1] + pr[2], 0.0);
    pr[0] = 42.5;
    EXPECT_EQ(wqGetScalar(d.get()), 42.5);
    EXPECT_EQ(wqGetPr(yes.get()), nullptr);

    EXPECT_EQ(matrix::detail::do_create_numeric(1, 1, ClassID::Double, Complexity::Complex), nullptr);
    EXPECT_EQ(matrix::detail::do_create_numeric(1, 1, ClassID::Single, Complexity::Real), nullptr);
}

TEST_F(HostArray, StructOwnsItsFieldValues) {
    wqArray_tag* s = vqu::WqArrayUtil::SafeCreateStructMatrix(1, 1, 3, kFields);
    ASSERT_NE(s, nullptr);
    const long withStruct = vqhost::liveArrayCount();

    wqSetFieldByNumber(s, 0, 0, wqCreateString("first"));
    wqSetFieldByNumber(s, 0, 0, wqCreateString("second"));
    EXPECT_STREQ(wqArrayToString(wqGetFieldByNumber(s, 0, 0)), "second");
    EXPECT_EQ(vqhost::liveArrayCount(), withStruct + 1);

    // Setting the value the field already holds keeps it.
    wqSetFieldByNumber(s, 0, 0, wqGetFieldByNumber(s, 0, 0));
    EXPECT_STREQ(wqArrayToString(wqGetFieldByNumber(s, 0, 0)), "second");

    // A value that cannot be placed is given up all the same.
    wqSetFieldByNumber(s, 5, 0, wqCreateString("lost"));
    wqSetFieldByNumber(s, 0, 9, wqCreateString("lost"));
    matrix::unique_array notStruct(wqCreateDoubleScalar(1));
    wqSetFieldByNumber(notStruct.get(), 0, 0, wqCreateString("lost"));
    EXPECT_EQ(vqhost::liveArrayCount(), withStruct + 2);

    wqSetFieldByNumber(s, 0, 0, nullptr);
    EXPECT_EQ(wqGetFieldByNumber(s, 0, 0), nullptr);
    wqSetFieldByNumber(s, 0, 2, wqCreateDoubleScalar(7));
    wqDestroyArray(s);
    wqDestroyArray(nullptr);
}

TEST_F(HostArray, CreationFailsAfterTheGivenCount) {
    using matrix::detail::ClassID;
    using matrix::detail::Complexity;
    const std::function<wqArray_tag*()> paths[] = {
        [] { return wqCreateDoubleScalar(1); },
        [] { return wqCreateString("x"); },
        [] { return wqCreateLogicalScalar(true); },
        [] { return matrix::create("x", 1); },
        [] { return matrix::create(u"x", 1); },
        [] { return matrix::detail::do_create_numeric(1, 1, ClassID::Double, Complexity::Real); },
        [] { return vqu::WqArrayUtil::SafeCreateStructMatrix(1, 1, 3, kFields); },
    };
    for (const auto& make : paths) {
        vqhost::failArrayCreationAfter(1);
        matrix::unique_array first(make());
        EXPECT_TRUE(first);
        EXPECT_EQ(make(), nullptr);
        EXPECT_EQ(make(), nullptr);
        vqhost::clearArrayCreationFailure();
        matrix::unique_array again(make());
        EXPECT_TRUE(again);
    }
}

TEST_F(HostArray, ASingleFailureHitsOnlyTheChosenCreation) {
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        vqhost::failArrayCreationOnceAfter(n);
        for (int i = 0; i < 5; ++i) {
            matrix::unique_array a(i % 2 ? wqCreateString("x") : wqCreateDoubleScalar(1));
            EXPECT_EQ(!a, i == n) << i;
        }
    }
    // Cleared before it is due, it fails nothing.
    vqhost::failArrayCreationOnceAfter(0);
    vqhost::clearArrayCreationFailure();
    EXPECT_TRUE(matrix::unique_array(wqCreateDoubleScalar(1)));
}

TEST_F(HostArray, FailedDuplicateLeavesNothingBehind) {
    matrix::unique_array s(vqu::WqArrayUtil::SafeCreateStructMatrix(1, 1, 3, kFields));
    for (int f = 0; f < 3; ++f) wqSetFieldByNumber(s.get(), 0, f, wqCreateString("v"));
    const long before = vqhost::liveArrayCount();

    // The copy needs four arrays; the third fails.
    vqhost::failArrayCreationAfter(2);
    EXPECT_EQ(wqDuplicateArray(s.get()), nullptr);
    EXPECT_EQ(vqhost::liveArrayCount(), before);

    vqhost::clearArrayCreationFailure();
    matrix::unique_array copy(wqDuplicateArray(s.get()));
    EXPECT_TRUE(copy);
    EXPECT_EQ(vqhost::liveArrayCount(), before + 4);
}

TEST_F(HostArray, UniqueArrayDestroysWhatItHeld) {
    const long start = vqhost::liveArrayCount();
    matrix::unique_array a(wqCreateDoubleScalar(1));
    a.reset(wqCreateDoubleScalar(2));
    EXPECT_EQ(wqGetScalar(a.get()), 2.0);
    EXPECT_EQ(vqhost::liveArrayCount(), start + 1);

    // Moving in replaces, and destroys, the earlier array; the source is left empty.
    matrix::unique_array b = matrix::from_tabulon(wqCreateDoubleScalar(3));
    a = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(wqGetScalar(a.get()), 3.0);
    EXPECT_EQ(vqhost::liveArrayCount(), start + 1);

    // An output slot starts null and the holder owns what a call puts there.
    wqArray_tag** slot = a.out();
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(vqhost::liveArrayCount(), start);
    *slot = wqCreateDoubleScalar(4);
    EXPECT_EQ(wqGetScalar(a.get()), 4.0);

    wqArray_tag* raw = a.release();
    EXPECT_FALSE(a);
    EXPECT_EQ(vqhost::liveArrayCount(), start + 1);
    wqDestroyArray(raw);

    {
        matrix::unique_array scoped(wqCreateDoubleScalar(5));
        matrix::unique_array moved(std::move(scoped));
    }
    EXPECT_EQ(vqhost::liveArrayCount(), start);
}

TEST(ValidName, DefaultRule) {
    const struct {
        std::u16string name;
        bool valid;
    } cases[] = {
        {u"model", true},
        {u"M", true},
        {u"my_Model2", true},
        {std::u16string(63, u'a'), true},
        {std::u16string(64, u'a'), false},
        {u"", false},
        {u"2model", false},
        {u"_model", false},
        {u"my model", false},
        {u"my-model", false},
        {u"mod\u00e8le", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wqIsValidVariableName(c.name), c.valid) << std::string(c.name.begin(), c.name.end());
    }
}

TEST(ValidName, ForcedAnswers) {
    vqhost::setNameValidity(u"model", false);
    vqhost::setNameValidity(u"2model", true);
    EXPECT_FALSE(wqIsValidVariableName(u"model"));
    EXPECT_TRUE(wqIsValidVariableName(u"2model"));
    EXPECT_TRUE(wqIsValidVariableName(u"model2"));
    vqhost::clearNameValidityOverrides();
    EXPECT_TRUE(wqIsValidVariableName(u"model"));
    EXPECT_FALSE(wqIsValidVariableName(u"2model"));
}

}  // namespace
