/*
 * Checks the standard name constants and the record that a static object made of the engine's
 * globals. One table pairs each constant with its expected text, and the first test goes through
 * it for text, length and block count. The second test builds its own list from the .def file and
 * compares the sizes, so the table has to grow and shrink with that file. The other tests cover
 * copies of a constant and the values seen during static initialisation.
 */
#include "runtime/text/OdStandardNames.h"

#include "runtime/system/tests/GlobalsStaticUser.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct NameRow {
  // A reference, so the tests look at the constant itself. A copy into an OdString has its own
  // block with a count of 1 and would fail the literal count check.
  const OdLiteralString& constant;
  const char16_t* text;
};

const NameRow kNameRows[] = {
    {kToneOperatorInfoKey, u"ADSK_XREC_TONE_OPERATOR_INFO"},
    {kAcadName, u"ACAD"},
    {kModelSpaceName, u"*Model_Space"},
    {kModelSpaceLegacyName, u"$MODEL_SPACE"},
    {kPaperSpaceName, u"*Paper_Space"},
    {kPaperSpaceLegacyName, u"$PAPER_SPACE"},
    {kDefpointsName, u"Defpoints"},
    {kLayerZeroName, u"0"},
    {kConstraintsBlockName, u"*ADSK_CONSTRAINTS"},
    {kSystemLightsBlockName, u"*ADSK_SYSTEM_LIGHTS"},
    {kByBlockName, u"ByBlock"},
    {kByLayerName, u"ByLayer"},
    {kContinuousName, u"Continuous"},
    {kStandardName, u"Standard"},
    {kImperial24Name, u"Imperial24"},
    {kMetric50Name, u"Metric50"},
    {kIso25Name, u"ISO-25"},
    {kActiveName, u"*Active"},
    {kNormalName, u"Normal"},
    {kGlobalName, u"Global"},
    {kBackgroundDictKey, u"ACAD_BACKGROUND"},
    {kGroupDictKey, u"ACAD_GROUP"},
    {kPlotStyleNameDictKey, u"ACAD_PLOTSTYLENAME"},
    {kLayoutDictKey, u"ACAD_LAYOUT"},
    {kMlineStyleDictKey, u"ACAD_MLINESTYLE"},
    {kPlotSettingsDictKey, u"ACAD_PLOTSETTINGS"},
    {kColorDictKey, u"ACAD_COLOR"},
    {kMaterialDictKey, u"ACAD_MATERIAL"},
    {kTableStyleDictKey, u"ACAD_TABLESTYLE"},
    {kMLeaderStyleDictKey, u"ACAD_MLEADERSTYLE"},
    {kVisualStyleDictKey, u"ACAD_VISUALSTYLE"},
    {kDetailViewStyleDictKey, u"ACAD_DETAILVIEWSTYLE"},
    {kSectionViewStyleDictKey, u"ACAD_SECTIONVIEWSTYLE"},
    {kSectionManagerDictKey, u"ACAD_SECTION_MANAGER"},
    {kScaleListDictKey, u"ACAD_SCALELIST"},
    {kRenderGlobalDictKey, u"ACAD_RENDER_GLOBAL"},
    {kRenderEnvironmentDictKey, u"ACAD_RENDER_ENVIRONMENT"},
    {kRenderActiveSettingsDictKey, u"ACAD_RENDER_ACTIVE_SETTINGS"},
    {kVbaDictKey, u"ACAD_VBA"},
    {kImageDictKey, u"ACAD_IMAGE_DICT"},
    {kWipeoutVarsDictKey, u"ACAD_WIPEOUT_VARS"},
    {kImageVarsDictKey, u"ACAD_IMAGE_VARS"},
    {kMaterialMapperKey, u"ACAD_MATERIAL_MAPPER"},
    {kMaterialMapper2Key, u"ACAD_MATERIAL_MAPPER_2"},
    {kAnnotationScalesKey, u"ACDB_ANNOTATIONSCALES"},
    {kAnnotationScaleViewCollectionKey, u"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION"},
    {kRecomposeDataKey, u"ACDB_RECOMPOSE_DATA"},
    {kBlockRepTagName, u"AcDbBlockRepBTag"},
    {kMentalRaySettingsInfoKey, u"ADSK_XREC_MENTALRAYSETTINGSINFO"},
    {kRenderGlobalInfoKey, u"ADSK_XREC_RENDERGLOBALINFO"},
};

std::string narrow(const char16_t* text) {
  // Each UTF-16 unit becomes one char, which keeps the text only for ASCII. The table holds
  // nothing else, and the result serves only as a trace label.
  return std::string(text, text + std::char_traits<char16_t>::length(text));
}

TEST(Globals, NamesHoldTheirTextsWithoutCopies) {
  for (const NameRow& row : kNameRows) {
    SCOPED_TRACE(narrow(row.text));
    EXPECT_EQ(row.constant, row.text);
    EXPECT_EQ(row.constant.length(), int(std::char_traits<char16_t>::length(row.text)));
    // A literal over its static text: nothing was allocated for it.
    EXPECT_EQ(stringBlockCount(row.constant), OdStringBlock::kLiteralCount);
  }
}

TEST(Globals, EveryNameIsListedOnceWithADistinctText) {
  std::vector<const OdLiteralString*> listed;
// Each line of the .def file adds the address of its constant; the text argument is not used here.
#define OD_STANDARD_NAME(constant, text) listed.push_back(&constant);
#include "runtime/text/OdStandardNames.def"
  // Fails when a name is added to the .def file without a row in kNameRows, or the other way
  // round.
  EXPECT_EQ(listed.size(), std::size(kNameRows));
  // A set drops repeats, so a constant listed twice makes this one smaller than the list, and two
  // constants with the same text do the same to `texts` below.
  std::set<const OdLiteralString*> objects(listed.begin(), listed.end());
  EXPECT_EQ(objects.size(), listed.size());
  std::set<std::u16string> texts;
  for (const OdLiteralString* name : listed)
    texts.insert(std::u16string(name->wideChars()));
  EXPECT_EQ(texts.size(), listed.size());
}

TEST(Globals, CopiesOfANameAreIndependent) {
  // Copying into a plain OdString gives the copy a block of its own, so upper-casing it below
  // cannot reach the constant.
  OdString copy = kModelSpaceName;
  EXPECT_EQ(copy, u"*Model_Space");
  EXPECT_NE(copy.wideChars(), kModelSpaceName.wideChars());
  EXPECT_EQ(stringBlockCount(copy), 1);
  copy.convertToUpper();
  EXPECT_EQ(copy, u"*MODEL_SPACE");
  EXPECT_EQ(kModelSpaceName, u"*Model_Space");

  // Reading the narrow form caches it in the literal and leaves the text alone.
  EXPECT_STREQ(kStandardName.ansiChars(), "Standard");
  // The second call reads the form cached by the first and must give the same text.
  EXPECT_STREQ(kStandardName.ansiChars(), "Standard");
  EXPECT_EQ(kStandardName, u"Standard");
  EXPECT_EQ(stringBlockCount(kStandardName), OdStringBlock::kLiteralCount);
}

TEST(Globals, StaticObjectOfAnotherFileSeesAnchorsAndNames) {
  const GlobalsSeenAtStaticInit& seen = globalsSeenAtStaticInit();
  EXPECT_EQ(seen.rootClassName, u"OdRxObject");
  EXPECT_TRUE(seen.emptyStringIsEmpty);
  // The shared empty block carries a special count instead of a number of users.
  EXPECT_EQ(seen.emptyStringCount, OdStringBlock::kPinnedCount);
  EXPECT_TRUE(seen.emptyStringSharesTheEmptyBlock);
  // The static array held one more reference on the shared buffer, which starts at 2.
  EXPECT_GE(seen.emptyArrayBufferCount, 3);
  EXPECT_EQ(seen.emptyArrayCapacity, 0u);
  // A negative grow length is a percentage of the current length, here 200%, and not a fixed
  // number of elements.
  EXPECT_EQ(seen.emptyArrayGrowBy, -200);
  EXPECT_TRUE(seen.emptyAnsiStringIsEmpty);
  EXPECT_EQ(seen.layerZeroCopy, u"0");
  EXPECT_TRUE(seen.layerZeroCopyIsIndependent);
  EXPECT_TRUE(seen.modelSpaceMatches);
}

} // namespace
