// The filter of the Windows open-file dialog, built from the filter text: description, patterns,
// NUL separators and the closing NUL.
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/common_dialog_filter.h"
#include "platform/desktop/file_filter.h"

namespace fenx {
namespace {

using namespace std::string_literals;

// Turns filter text into the NUL-separated string the Windows dialog takes and compares it whole.
// Each case goes through ParseFileFilter first and CommonDialogFilter second, so a failure can
// come from either step.
struct FilterCase {
  // Becomes part of the gtest name, so it must be unique and hold only letters, digits or
  // underscores.
  std::string name;
  std::string text;
  // The s literals keep the embedded NULs; a plain literal would end at the first one, leaving
  // just "Levels" in the second case.
  std::string expected;  // with its NULs
};

class CommonDialogFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(CommonDialogFilterTest, BuildsDescriptionPatternsAndNuls) {
  EXPECT_EQ(CommonDialogFilter(ParseFileFilter(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommonDialogFilterTest,
    testing::Values(
        FilterCase{"TheViewersLevelFilter", "Fenx Data Files (*.FT1, FT2, FT3):FT1,FT2,FT3",
                   "Fenx Data Files (*.FT1, FT2, FT3)\0*.FT1;*.FT2;*.FT3\0\0"s},
        FilterCase{"DotsAndSpacesDropped", "Levels: FT1, *.FT2, .ft3", "Levels\0*.FT1;*.FT2;*.ft3\0\0"s},
        FilterCase{"StarListsEveryFile", "All files:*", "All files\0*.*\0\0"s},
        FilterCase{"StarAmongOthersListsEveryFile", "Mixed:FT1,*", "Mixed\0*.*\0\0"s},
        FilterCase{"NoExtensionsListsEveryFile", "Nothing:", "Nothing\0*.*\0\0"s},
        FilterCase{"NoDescriptionShowsThePatterns", ":FT1", "*.FT1\0*.FT1\0\0"s}),
    [](const testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fenx
