// The filter of the Windows open-file dialog, built from the filter text: description, patterns,
// NUL separators and the closing NUL.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/common_dialog_filter.h"
#include "platform/desktop/file_filter.h"

namespace fenx {
namespace {

using namespace std::string_literals;

struct FilterCase {
  std::string text;
  std::string expected;  // with its NULs
};

class CommonDialogFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(CommonDialogFilterTest, BuildsDescriptionPatternsAndNuls) {
  EXPECT_EQ(CommonDialogFilter(ParseFileFilter(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommonDialogFilterTest,
    testing::Values(
        FilterCase{"Fenx Data Files (*.FT1, FT2, FT3):FT1,FT2,FT3",
                   "Fenx Data Files (*.FT1, FT2, FT3)\0*.FT1;*.FT2;*.FT3\0\0"s},
        FilterCase{"Levels: FT1, *.FT2, .ft3", "Levels\0*.FT1;*.FT2;*.ft3\0\0"s},
        FilterCase{"All files:*", "All files\0*.*\0\0"s},
        FilterCase{"Mixed:FT1,*", "Mixed\0*.*\0\0"s},   // a "*" lists every file
        FilterCase{"Nothing:", "Nothing\0*.*\0\0"s},     // no extensions: every file
        FilterCase{":FT1", "*.FT1\0*.FT1\0\0"s}));       // no description: the patterns show

}  // namespace
}  // namespace fenx
