/*
 * Checks the texts that stand for numeric codes. A listed result gives its name and number and an
 * unlisted one the number alone, while unlisted selectors and sample types give a fixed
 * placeholder.
 */
#include "tools/hvxhost/text/names.h"

#include "host/result.h"

#include <gtest/gtest.h>

namespace {

using hvxhost::DescribeResult;

TEST(Names, ResultsByNameAndNumberFromThePluginsTable) {
  EXPECT_EQ(DescribeResult(30), "UnsupportedCompression (30)");
  EXPECT_EQ(DescribeResult(0), "NoError (0)");
  EXPECT_EQ(DescribeResult(-1), "SeekFailed (-1)");
  // Every named result is printed with its own name.
  for (const ResultInfo& info : kResults) {
    // The expected text is built from the table itself, so a result added there is covered without
    // a change here.
    EXPECT_EQ(DescribeResult(ToInt(info.value)),
              std::string(info.name) + " (" + std::to_string(ToInt(info.value)) + ")");
  }
}

TEST(Names, UnnamedValuesAsNumbersAlone) {
  EXPECT_EQ(DescribeResult(-5), "-5");
  EXPECT_EQ(DescribeResult(5), "5");
  EXPECT_EQ(DescribeResult(INT32_MIN), "-2147483648");
}

TEST(Names, SelectorsSampleTypesAndTypeCodes) {
  EXPECT_STREQ(hvxhost::SelectorName(37), "GetFileInfo");
  EXPECT_STREQ(hvxhost::SelectorName(44), "TrimFile");
  EXPECT_STREQ(hvxhost::SelectorName(2), "unknown selector");
  EXPECT_STREQ(hvxhost::SampleTypeName(9), "Int24BE");
  EXPECT_STREQ(hvxhost::SampleTypeName(11), "Float32BE");
  EXPECT_STREQ(hvxhost::SampleTypeName(2), "unknown");
  EXPECT_EQ(hvxhost::FourCharCode(0x41494643), "AIFC");
  // 0x41 is 'A'; the bytes 0, 1 and 2 cannot be printed and become '?', which keeps the text four
  // characters long.
  EXPECT_EQ(hvxhost::FourCharCode(0x41000102), "A???");
}

}  // namespace
