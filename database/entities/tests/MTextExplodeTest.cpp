// Multi-line text turned into single-line texts, and drawn per annotation scale.

#include "database/entities/OdDbMText.h"

#include "database/core/classes/OdDbSymbolTable.h"
#include "database/core/classes/OdDbSymbolTableRecord.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/OdDbMTextImpl.h"
#include "database/entities/OdDbText.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kEps = 1e-9;

ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

OdString corpusFont() {
  OdString path;
  path = (std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/fonts/strokefonts/iso3098.shx").c_str();
  return path;
}

// Fonts started, MText registered, a drawing whose "Standard" style uses an SHX font of the
// corpus.
class MTextExplodeFixture : public ::testing::Test {
protected:
  MTextExplodeFixture() {
    odInitFontModule();
    OdDbMText::rxInit();
    standardId = drawing.addTextStyleTable();
    const OdDbTextStyleTableRecordPtr standard =
        OdDbTextStyleTableRecord::cast(standardId.openObjectOrThrow(OdDb::kForWrite).get());
    standard->setFileName(corpusFont());
  }
  ~MTextExplodeFixture() override {
    OdDbMText::rxUninit();
    try {
      odUninitFontModule();
    } catch (const OdError&) {
      ADD_FAILURE() << "odUninitFontModule failed";
    }
  }

  OdDbDatabase* database() { return drawing.database.get(); }

  // An MText in model space, open for write.
  OdDbMTextPtr addMText(const OdChar* contents, double height) {
    OdDbMTextPtr mtext(OdDbMText::pseudoConstructor());
    database()->addObject(mtext.get(), drawing.modelSpaceId);
    mtext->setTextHeight(height);
    mtext->setContents(OdString(contents));
    return mtext;
  }

  // The texts of an explode result, in order.
  static std::vector<OdDbTextPtr> texts(const OdRxObjectPtrArray& entities) {
    std::vector<OdDbTextPtr> result;
    for (const OdRxObjectPtr& entity : entities) {
      const OdDbTextPtr text = OdDbText::cast(entity.get());
      EXPECT_FALSE(text.isNull());
      if (!text.isNull())
        result.push_back(text);
    }
    return result;
  }

  // The placed fragments with text, from the cached layout.
  static std::vector<OdMTextPlacedFragment> drawnFragments(const OdDbMText* mtext) {
    std::vector<OdMTextPlacedFragment> result;
    for (const OdMTextPlacedFragment& fragment : OdDbMTextImpl::getImpl(mtext)->m_fragments)
      if (!fragment.m_tab && !fragment.m_text.isEmpty())
        result.push_back(fragment);
    return result;
  }

  OdTestEntityScope scope;
  OdTestServicesScope files{&fileServices()};
  OdTestEntityDatabase drawing;
  OdDbObjectId standardId;
};

using MTextExplodeTexts = MTextExplodeFixture;

TEST_F(MTextExplodeTexts, TwoLinesBecomeTwoTextsWhereTheyAreDrawn) {
  const OdDbMTextPtr mtext = addMText(u"\\Lone \\l\\Ptwo", 2.0);
  mtext->setLocation(OdGePoint3d(10.0, 20.0, 0.0));
  mtext->setRotation(std::numbers::pi / 6.0);

  OdRxObjectPtrArray entities;
  ASSERT_EQ(mtext->explode(entities), eOk);
  const std::vector<OdDbTextPtr> made = texts(entities);
  const std::vector<OdMTextPlacedFragment> fragments = drawnFragments(mtext.get());
  ASSERT_EQ(made.size(), 2u);
  ASSERT_EQ(fragments.size(), 2u);
  // Underlined text keeps its line as a code; trailing blanks go.
  EXPECT_EQ(made[0]->textString(), OdString(u"%%Uone"));
  EXPECT_EQ(made[1]->textString(), OdString(u"two"));
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(made[i]->position().isEqualTo(fragments[i].m_position, OdGeTol(kEps)));
    EXPECT_NEAR(made[i]->height(), 2.0, kEps);
    EXPECT_NEAR(made[i]->rotation(), std::numbers::pi / 6.0, kEps);
    EXPECT_NEAR(made[i]->widthFactor(), 1.0, kEps);
    EXPECT_TRUE(made[i]->normal().isEqualTo(OdGeVector3d::kZAxis));
    EXPECT_EQ(made[i]->textStyle(), standardId);
    EXPECT_TRUE(made[i]->objectId().isNull());
  }
  // The second line lies one line pitch below the first, across the text direction.
  const OdGeVector3d up(-std::sin(std::numbers::pi / 6.0), std::cos(std::numbers::pi / 6.0), 0.0);
  const OdGeVector3d step = made[0]->position() - made[1]->position();
  EXPECT_GT(step.dotProduct(up), 2.0);
}

TEST_F(MTextExplodeTexts, RawPercentSignsAreDoubledAndNothingGives153) {
  const OdDbMTextPtr mtext = addMText(u"{\\O5%%d0%%%}", 1.0);
  OdRxObjectPtrArray entities;
  ASSERT_EQ(mtext->explode(entities), eOk);
  const std::vector<OdDbTextPtr> made = texts(entities);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->textString(), OdString(u"%%O5%%%%d0%%%%%"));

  // The geometry variant finds the record the text's style came from.
  OdRxObjectPtrArray geometry;
  ASSERT_EQ(mtext->explodeGeometry(geometry), eOk);
  ASSERT_EQ(geometry.length(), 1u);
  EXPECT_EQ(OdDbText::cast(geometry[0].get())->textStyle(), standardId);

  // Nothing drawn: 153, and the array keeps what it held.
  mtext->setContents(OdString(u"   "));
  EXPECT_EQ(mtext->explode(entities), eCanNotExplodeEntity);
  EXPECT_EQ(mtext->explodeGeometry(entities), eCanNotExplodeEntity);
  EXPECT_EQ(entities.length(), 1u);
}

TEST_F(MTextExplodeTexts, GeometryMakesAStyleForFontsNoRecordHas) {
  // A style whose font matches no record: the geometry explode adds "EXPLODED<n>" for it, the
  // first free number.
  OdDbObjectId otherId;
  {
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(
        database()->getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbTextStyleTableRecordPtr taken = OdDbTextStyleTableRecord::createObject();
    taken->setName(OdString(u"EXPLODED0"));
    table->add(taken.get());
    const OdDbTextStyleTableRecordPtr other = OdDbTextStyleTableRecord::createObject();
    other->setName(OdString(u"Other"));
    other->setFileName(corpusFont());
    other->setIsBackwards(true);
    otherId = table->add(other.get());
  }

  const OdDbMTextPtr mtext = addMText(u"abc", 1.0);
  mtext->setTextStyle(otherId);
  OdRxObjectPtrArray entities;
  ASSERT_EQ(mtext->explodeGeometry(entities), eOk);
  ASSERT_EQ(entities.length(), 1u);
  // "Other" and "Standard" share the font: the record the style came from is taken.
  EXPECT_EQ(OdDbText::cast(entities[0].get())->textStyle(), otherId);

  // A font that no record names.
  mtext->setContents(OdString(u"{\\Fiso3098.shx;xy}"));
  OdRxObjectPtrArray more;
  ASSERT_EQ(mtext->explodeGeometry(more), eOk);
  ASSERT_EQ(more.length(), 1u);
  const OdDbTextStyleTableRecordPtr made = OdDbTextStyleTableRecord::cast(
      OdDbText::cast(more[0].get())->textStyle().openObjectOrThrow().get());
  EXPECT_EQ(made->getName(), OdString(u"EXPLODED1"));
  // The plain explode gives every text the text's own style.
  OdRxObjectPtrArray plain;
  ASSERT_EQ(mtext->explode(plain), eOk);
  EXPECT_EQ(OdDbText::cast(plain[0].get())->textStyle(), otherId);
}

} // namespace
