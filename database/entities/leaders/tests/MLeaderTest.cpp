// Multileaders: their data and style, their DWG and DXF records, and their properties.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/surfaces/OdGePlane.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Returns the code of an OdError that the action throws, or eOk when it returns normally; other
// exception types pass through. The action returns void, so a result code returned by a call
// inside it is dropped. An error code from here therefore means that the call threw, which tells
// throwing methods from those that return a code.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

OdCmColor indexColor(OdUInt16 index) {
  OdCmColor color;
  color.setColorIndex(index);
  return color;
}

// Sets up a drawing with the MText, multileader style and multileader classes registered around
// it. The destructor body runs before the members are destroyed, so the classes are unregistered
// while the drawing still exists, and the drawing goes before the scope because it is declared
// after it. Several suite names below alias this one fixture, so a change here reaches all of the
// tests.
class MLeaderFixture : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  MLeaderFixture() {
    // MText has its descriptor set by hand from a test registration, while the two multileader
    // classes register themselves. It has to be in place before a test calls mtext(), which builds
    // an OdDbMText.
    OdDbMText::setClassDescriptor(odTestRegisterCoreClass(
        u"OdDbMText", OdDbEntity::classDescriptor(), &OdDbMText::pseudoConstructor));
    OdDbMLeaderStyle::registerClass();
    OdDbMLeader::registerClass();
  }
  ~MLeaderFixture() override {
    // Classes go in the reverse order of their registration.
    OdDbMLeader::unregisterClass();
    OdDbMLeaderStyle::unregisterClass();
    // The descriptor is held in a local because the class's own pointer is cleared before the
    // descriptor is unregistered. Swapping the last two steps would leave OdDbMText pointing at an
    // unregistered class for a moment.
    OdRxClass* mtextClass = OdDbMText::classDescriptor();
    OdDbMText::setClassDescriptor(nullptr);
    odrxUnregisterClass(mtextClass);
  }

  // Gives a writable data object even from a const multileader. Tests use it to set fields
  // directly, past the setters and whatever those do besides storing the value, such as setting
  // override bits.
  static OdDbMLeaderImpl* impl(const OdDbMLeader* leader) {
    return OdDbMLeaderImpl::getImpl(leader);
  }

  // A multileader in model space, open for write.
  OdDbMLeaderPtr added() {
    const OdDbMLeaderPtr leader = OdDbMLeader::createObject();
    // The block table record is released when this method returns, while the multileader stays
    // open through the returned pointer. A test can therefore call added() again with an earlier
    // multileader still open, as the tests that compare a source with a copy do.
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite));
    space->appendEntity(leader.get());
    return leader;
  }

  // Returns just the id: the style pointer is released on return, so the caller can open the style
  // again for write and change it.
  OdDbObjectId postedStyle(const OdString& name) {
    const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::createObject();
    return style->postMLeaderStyleToDb(drawing.database, name);
  }

  // Two roots (indexes 0 and 2), three lines, a text content and values away from their
  // defaults everywhere.
  void fill(OdDbMLeader* leader) {
    // The numbers set here are relied on by other tests: the DXF test counts groups from the
    // numbers of roots, lines, vertices, column sizes, arrowheads and labels, and the property
    // tests read back points and text. Change a value here together with those expectations.
    OdDbMLeaderImpl* data = impl(leader);
    OdDbMLeaderAnnotContextImpl& context = data->context;
    // The indexes 0 and 2 leave out 1 on purpose for the tests: a leader index is a name and not a
    // position, so root 2 sits at position 1 of the array and a lookup of 1 must fail.
    for (const OdInt32 index : {0, 2}) {
      MLeaderRoot root;
      root.leaderIndex = index;
      root.doglegVectorSet = true;
      root.lastLeaderLinePointSet = index == 2;
      root.connectionPoint = OdGePoint3d(10.0 + index, 5.0, 0.0);
      root.direction = index == 0 ? OdGeVector3d::kXAxis : -OdGeVector3d::kXAxis;
      root.landingDistance = 0.36 + index;
      root.attachmentDirection = OdInt16(index == 2 ? 1 : 0);
      // Root 0 gets two lines and root 2 gets one. With index + n the line indexes are 0 and 1 for
      // root 0 and 2 for root 2, so they are unique across the whole multileader, as lookups by
      // line index alone need.
      for (int n = 0; n < (index == 0 ? 2 : 1); ++n) {
        MLeaderLine line;
        line.leaderIndex = index;
        line.leaderLineIndex = index + n;
        line.vertices.append(OdGePoint3d(n, 1.0, 0.0));
        line.vertices.append(OdGePoint3d(n, 2.0, 0.0));
        // This holds just for the second line of root 0, so one line carries a full set of
        // overrides and the other two keep their defaults. Releases that drop the line values, and
        // the DXF forms of a plain and an overridden line, are both checked with this mix.
        if (n == 1) {
          line.leaderLineType = 2;
          line.color = indexColor(3);
          line.lineTypeId = drawing.continuousId;
          line.lineWeight = 35;
          line.arrowSize = 0.5;
          line.arrowheadId = drawing.byBlockId;
          line.overrideFlags = 0x3F;
        }
        root.leaderLines.append(line);
      }
      context.leaderRoots.append(root);
    }
    context.overallScale = 2.0;
    context.contentBasePoint = OdGePoint3d(1.0, 2.0, 3.0);
    context.textHeight = 0.25;
    context.arrowSize = 0.3;
    context.landingGap = 0.09;
    context.textLeftAttachment = 1;
    context.textRightAttachment = 6;
    context.textAlignmentType = 2;
    context.blockConnectionType = 1;
    context.planeOrigin = OdGePoint3d(0.0, 0.0, 1.0);
    context.planeNormalReversed = true;
    context.textTopAttachment = 3;
    context.textBottomAttachment = 4;
    // The cast relies on kind 2 being the text content; setContent returns the base type, and kind
    // 1 would give an MLContent_Block here.
    MLContent_Text* text = static_cast<MLContent_Text*>(context.setContent(2));
    text->text = u"NOTE {\\C1;red}";
    text->location = OdGePoint3d(12.0, 5.0, 0.0);
    text->direction = OdGeVector3d::kXAxis;
    text->rotation = 0.5;
    text->width = 3.0;
    text->height = 0.75;
    text->lineSpacingFactor = 1.0;
    text->attachment = 2;
    text->color = indexColor(2);
    text->backgroundColor = indexColor(7);
    text->backgroundScaleFactor = 1.5;
    text->backgroundFillOn = true;
    text->columnType = 1;
    text->columnWidth = 2.0;
    text->columnGutter = 0.5;
    // Two sizes, so the DXF record holds group 144 twice and the DWG copy must come back with a
    // length of 2.
    text->columnSizes.append(4.0);
    text->columnSizes.append(5.0);
    text->wordBreak = true;
    // The same id serves here as a text style and above as a line type. The filing tests compare
    // ids by value, so the kind of object behind it does not matter to them.
    text->textStyleId = drawing.continuousId;
    data->classVersion = 2;
    // The entity's content type and the kind of content the context holds are separate fields.
    // They agree here; a test that calls setContent on the context afterwards changes only the
    // second.
    data->contentType = 2;
    data->overrideFlags = 0x1234;
    data->leaderLineType = 2;
    data->leaderLineColor = indexColor(1);
    data->leaderLineTypeId = drawing.continuousId;
    data->leaderLineWeight = 25;
    data->enableLanding = false;
    data->doglegLength = 0.36;
    data->arrowheadId = drawing.byBlockId;
    data->arrowheadSize = 0.3;
    data->textStyleId = drawing.continuousId;
    data->textAngleType = 1;
    data->textColor = indexColor(4);
    data->enableFrameText = true;
    data->blockColor = indexColor(5);
    data->blockScale[1] = 2.0;
    data->blockRotation = 0.25;
    data->blockContentConnection = 1;
    data->justification = 2;
    data->scaleFactor = 1.5;
    data->textAttachmentDirection = 1;
    data->extendLeaderToText = true;
    // One arrowhead entry and one block label, so that both lists are written with a count other
    // than zero.
    MLeaderArrowheadEntry entry;
    entry.isDefault = true;
    entry.arrowheadId = drawing.byBlockId;
    data->arrowheads.append(entry);
    MLeaderBlockLabel label;
    label.attributeDefinitionId = drawing.byLayerId;
    label.text = u"A1";
    label.uiIndex = 1;
    label.width = 0.5;
    data->blockLabels.append(label);
  }

  // The values a DWG write of the multileader records after the entity's own.
  std::vector<OdTestFilerValue> dwgValues(const OdDbMLeader* leader, OdDb::DwgVersion version) {
    // Calls writeDwg on the data object, so the recorded values can be compared between two
    // multileaders without the entity's own values. Fields the given version does not hold are
    // missing from the result, so a comparison covers just what that release stores.
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, version, drawing.database);
    impl(leader)->writeDwg(filer.get());
    return filer->values();
  }

  // Compares two recordings value by value, with the index traced on a failure. Reals are compared
  // exactly, as filing must not alter them.
  static void expectSameValues(const std::vector<OdTestFilerValue>& a,
                               const std::vector<OdTestFilerValue>& b) {
    // The loop indexes b by the length of a, so a difference in size has to stop it here. The
    // fatal assertion leaves this helper but not the test that called it.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(int(a[i].kind), int(b[i].kind));
      EXPECT_EQ(a[i].integer, b[i].integer);
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(a[i].reals[k], b[i].reals[k]);
      EXPECT_EQ(a[i].text, b[i].text);
      EXPECT_EQ(a[i].id, b[i].id);
    }
  }

  // The groups of the multileader's own DXF record.
  static std::vector<int> ownGroups(OdTestDxfFiler* filer) {
    // Group codes and items run in parallel, one code for each item. The last AcDbMLeader marker
    // wins and the result starts right after it, so the groups of the entity before it are cut
    // off. The filer must hold at least one group, since the start is taken one past the marker's
    // position.
    const std::vector<int> codes = filer->groupCodes();
    std::size_t marker = 0;
    for (std::size_t i = 0; i < filer->items().size(); ++i) {
      if (codes[i] == 100 && filer->items()[i].text == OdString(u"AcDbMLeader"))
        marker = i;
    }
    return std::vector<int>(codes.begin() + std::ptrdiff_t(marker) + 1, codes.end());
  }
};

using MLeaderModel = MLeaderFixture;
using MLeaderFiling = MLeaderFixture;
using MLeaderProperties = MLeaderFixture;
using MLeaderLayout = MLeaderFixture;

TEST_F(MLeaderModel, NewEntityDefaults) {
  const OdDbMLeaderPtr leader = OdDbMLeader::createObject();
  const OdDbMLeaderImpl* data = impl(leader.get());
  EXPECT_EQ(data->classVersion, 2);
  EXPECT_EQ(data->leaderLineType, 1);
  EXPECT_EQ(data->leaderLineWeight, -2);
  EXPECT_EQ(data->arrowheadSize, 4.0);
  // A context made on its own starts with an arrow size of 0.0 and without plane axes, as checked
  // further down. The 4.0 and the two axes found here are thus set by the multileader for its own
  // context.
  EXPECT_EQ(data->context.arrowSize, 4.0);
  EXPECT_EQ(data->context.planeXAxis, OdGeVector3d::kXAxis);
  EXPECT_EQ(data->context.planeYAxis, OdGeVector3d::kYAxis);
  EXPECT_EQ(data->context.textTopAttachment, 9);
  EXPECT_EQ(data->context.textBottomAttachment, 9);
  EXPECT_EQ(data->context.contentKind, 0);
  EXPECT_TRUE(data->leaderLineColor.isByBlock());
  EXPECT_TRUE(data->textColor.isByBlock());
  EXPECT_EQ(data->justification, 1);
  EXPECT_EQ(data->scaleFactor, 1.0);
  // The dogleg length is set from the start, so a record written before a style is applied
  // holds a defined value, and the dogleg counts as enabled.
  EXPECT_EQ(data->doglegLength, 8.0);
  EXPECT_TRUE(leader->isDoglegEnabled());

  // A new context and its contents.
  const OdDbMLeaderAnnotContextImpl context;
  EXPECT_EQ(context.arrowSize, 0.0);
  EXPECT_EQ(context.planeXAxis, OdGeVector3d());
  EXPECT_EQ(context.overallScale, 1.0);
  const MLContent_Text text;
  EXPECT_EQ(text.contentType, 2);
  EXPECT_EQ(text.flowDirection, 5);
  EXPECT_EQ(text.backgroundTransparency, 0x01000000u);
  EXPECT_EQ(text.lineSpacingStyle, 1);
  EXPECT_TRUE(text.backgroundColor.isByLayer());
  const MLContent_Block block;
  EXPECT_EQ(block.contentType, 1);
  EXPECT_EQ(block.transformation, OdGeMatrix3d::kIdentity);
  const MLeaderLine line;
  // This is the by-block colour. It matters for DXF: a line with the by-layer colour leaves its
  // colour group out, while a new line has it written.
  EXPECT_EQ(line.color.color(), 0xC1000000u);
}

// The context owns one content at a time, and hasText, hasBlock and contentKind must follow it.
// The test walks from text to block to an unknown kind, then copies a context over the empty one.
TEST_F(MLeaderModel, ContentKindsAndCopies) {
  OdDbMLeaderAnnotContextImpl context;
  CMLContent* text = context.setContent(2);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(context.hasText);
  EXPECT_FALSE(context.hasBlock);
  // The kind held already keeps its object.
  EXPECT_EQ(context.setContent(2), text);
  CMLContent* block = context.setContent(1);
  EXPECT_EQ(block->contentType, 1);
  EXPECT_TRUE(context.hasBlock);
  EXPECT_FALSE(context.hasText);
  // An unknown kind gives null and also drops the block held until then, leaving kind 0 and both
  // flags clear. Callers that pass a kind from elsewhere have to check the result.
  EXPECT_EQ(context.setContent(7), nullptr);
  EXPECT_EQ(context.contentKind, 0);
  EXPECT_FALSE(context.hasBlock);

  OdDbMLeaderAnnotContextImpl source;
  MLContent_Text* sourceText = static_cast<MLContent_Text*>(source.setContent(2));
  sourceText->text = u"copied";
  sourceText->location = OdGePoint3d(1.0, 2.0, 3.0);
  source.leaderRoots.append(MLeaderRoot());
  source.textHeight = 0.5;
  source.planeXAxis = OdGeVector3d::kYAxis;
  context.copyFrom(source);
  ASSERT_NE(context.textContent(), nullptr);
  // The copy makes a content of its own. Sharing the pointer would tie the text of two contexts
  // together.
  EXPECT_NE(context.textContent(), sourceText);
  EXPECT_EQ(context.textContent()->text, OdString(u"copied"));
  EXPECT_EQ(context.textContent()->location, sourceText->location);
  EXPECT_EQ(context.leaderRoots.length(), 1u);
  EXPECT_EQ(context.textHeight, 0.5);
  EXPECT_EQ(context.planeXAxis, OdGeVector3d::kYAxis);
  // Copying a context onto itself must keep the content; a copy that released the old content
  // first would have nothing left to copy from.
  context.copyFrom(context);
  EXPECT_NE(context.textContent(), nullptr);
}

TEST_F(MLeaderModel, ApplyStyleTakesTheStyleValues) {
  const OdDbObjectId styleId = postedStyle(u"Notes");
  {
    // The inner block closes the style before the multileader reads it by id.
    const OdDbMLeaderStylePtr style =
        OdDbMLeaderStyle::cast(styleId.openObjectOrThrow(OdDb::kForWrite));
    style->setLeaderLineColor(indexColor(3));
    style->setEnableFrameText(true);
  }
  const OdDbMLeaderPtr leader = added();
  // Setting the style also applies it: the values checked below are on the multileader without a
  // separate call to applyStyle.
  leader->setMLeaderStyle(styleId);
  const OdDbMLeaderImpl* data = impl(leader.get());
  // The imperial style: dogleg 0.36, landing gap 0.09, attachments 1, 6, 9, 9, text content.
  EXPECT_EQ(data->doglegLength, 0.36);
  EXPECT_EQ(data->context.landingGap, 0.09);
  // The base point lies one landing gap to the left of the origin: 0 - 0.09 on the x axis.
  EXPECT_EQ(data->context.contentBasePoint, OdGePoint3d(-0.09, 0.0, 0.0));
  EXPECT_EQ(data->context.textLeftAttachment, 1);
  EXPECT_EQ(data->context.textRightAttachment, 6);
  EXPECT_EQ(data->context.textTopAttachment, 9);
  EXPECT_EQ(data->context.textBottomAttachment, 9);
  EXPECT_EQ(data->context.arrowSize, 0.18);
  // The style's one arrow size of 0.18 ends up in two places, the context and the multileader
  // itself, replacing the 4.0 that both hold when new.
  EXPECT_EQ(data->arrowheadSize, 0.18);
  EXPECT_EQ(data->context.textHeight, 0.18);
  EXPECT_EQ(data->contentType, 2);
  EXPECT_NE(data->context.textContent(), nullptr);
  EXPECT_EQ(leader->contentType(), 2);
  EXPECT_EQ(leader->leaderLineColor(), indexColor(3));
  EXPECT_TRUE(data->enableFrameText);

  // A style id naming another kind of object.
  EXPECT_EQ(codeOf([&] { leader->setMLeaderStyle(drawing.layerZeroId); }), eNotThatKindOfClass);
}

// With every override bit set, applying the style changes only the annotative flag and the
// arrowhead size, which takes the context's arrow size.
TEST_F(MLeaderModel, EveryOverrideBitKeepsTheEntityValues) {
  // Two multileaders are filled alike. One has the style applied, the other is given by hand the
  // changes that should result, and the two DWG records must match, so an unexpected change to any
  // recorded field shows up.
  const OdDbObjectId styleId = postedStyle(u"Annotative");
  {
    const OdDbMLeaderStylePtr style =
        OdDbMLeaderStyle::cast(styleId.openObjectOrThrow(OdDb::kForWrite));
    style->setAnnotative(true);
    // The 9.0 and 5.0 differ from the 0.3 and 0.09 that fill stores, so a style value that got
    // past its override bit would be seen in the record.
    style->setArrowSize(9.0);
    style->setLandingGap(5.0);
  }
  const OdDbMLeaderPtr leader = added();
  fill(leader.get());
  OdDbMLeaderImpl* data = impl(leader.get());
  data->overrideFlags = 0xFFFFFFFFu;
  // The id is stored directly, because setMLeaderStyle would apply the style at once. The override
  // bits are already set when applyStyle runs.
  data->styleId = styleId;
  // This starts away from the context's 0.3, so the sync is visible: 1.25 must become 0.3, and not
  // the style's 9.0.
  data->arrowheadSize = 1.25;
  const OdDbMLeaderPtr expected = added();
  fill(expected.get());
  OdDbMLeaderImpl* want = impl(expected.get());
  want->overrideFlags = 0xFFFFFFFFu;
  want->styleId = styleId;
  want->enableAnnotationScale = true;
  want->arrowheadSize = want->context.arrowSize;

  leader->applyStyle();
  // The 2013 record is used since it also holds the per-line overrides and the flag for extending
  // leaders to the text, which older releases leave out in part.
  expectSameValues(dwgValues(leader.get(), OdDb::kAC1027),
                   dwgValues(expected.get(), OdDb::kAC1027));
}

TEST_F(MLeaderModel, DatabaseDefaultsMakeAStandardStyle) {
  // A MEASUREMENT of 1 makes the drawing metric, and this picks the values of the style that is
  // created. It has to be set before setDatabaseDefaults.
  drawing.database->setMEASUREMENT(1);
  const OdDbMLeaderPtr leader = OdDbMLeader::createObject();
  // The drawing has no multileader style yet, so this call creates one, files it in the style
  // dictionary as Standard, makes it current and gives it to the multileader.
  leader->setDatabaseDefaults(drawing.database);
  const OdDbObjectId current = drawing.database->getCMLEADERSTYLE();
  ASSERT_FALSE(current.isNull());
  EXPECT_EQ(leader->mleaderStyle(), current);
  const OdDbDictionaryPtr styles = OdDbDictionary::cast(
      drawing.database->getMLeaderStyleDictionaryId().openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(styles->getEntryId(OdString(u"Standard")), current);
  // The metric style's values.
  EXPECT_EQ(impl(leader.get())->doglegLength, 8.0);
  EXPECT_EQ(impl(leader.get())->context.landingGap, 2.0);

  // A second multileader takes the current style; no second style is made.
  const OdDbMLeaderPtr second = OdDbMLeader::createObject();
  second->setDatabaseDefaults(drawing.database);
  EXPECT_EQ(second->mleaderStyle(), current);
  EXPECT_EQ(styles->numEntries(), 1u);
}

// The version data is attached on close, so the multileader must leave its block before it is
// opened again and asked for the data. It is also why only the id is carried out of that block.
TEST_F(MLeaderModel, NewMultileaderIsStampedWhenClosed) {
  OdDbObjectId id;
  {
    const OdDbMLeaderPtr leader = added();
    id = leader->objectId();
  }
  const OdDbMLeaderPtr leader = OdDbMLeader::cast(id.openObjectOrThrow(OdDb::kForRead));
  const OdResBufPtr xdata = leader->getXData(OdString(u"ACAD_MLEADERVER"));
  ASSERT_FALSE(xdata.isNull());
  // The first item of the chain names the application; the version is the 16-bit integer after it.
  // Its value of 2 equals the class version of a new multileader.
  ASSERT_FALSE(xdata->next().isNull());
  EXPECT_EQ(xdata->next()->groupCode(), 1070);
  EXPECT_EQ(xdata->next()->getInt16(), 2);
}

// Writes one filled multileader at four releases and reads each record into a new one. The row
// flags say what a release holds; a value it does not hold must come back as the default of a new
// multileader.
TEST_F(MLeaderFiling, DwgRecordsByRelease) {
  const OdDbMLeaderPtr source = added();
  fill(source.get());
  struct Row {
    OdDb::DwgVersion version;
    bool arrowheads;
    bool extendLeaderToText;
    bool lineOverrides;
  };
  // The arrowhead list is held by the first two releases, the per-line overrides and attachment
  // directions by the last two, and the flag for extending leaders to the text by 2013 alone.
  const Row rows[] = {{OdDb::kAC1018, true, false, false},
                      {OdDb::kAC1021, true, false, false},
                      {OdDb::kAC1024, false, false, true},
                      {OdDb::kAC1027, false, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version));
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, row.version, drawing.database);
    impl(source.get())->writeDwg(filer.get());
    filer->rewind();
    const OdDbMLeaderPtr copy = added();
    impl(copy.get())->readDwg(filer.get());
    // The reader must take exactly what the writer put down. Stopping short or running over would
    // shift whatever is read next from the same filer.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    const OdDbMLeaderImpl* data = impl(copy.get());
    EXPECT_EQ(data->arrowheads.length(), row.arrowheads ? 1u : 0u);
    EXPECT_EQ(data->extendLeaderToText, row.extendLeaderToText);
    ASSERT_EQ(data->context.leaderRoots.length(), 2u);
    // Root 0's second line is the one that fill gives overrides, with all six flag bits of 0x3F
    // set.
    const MLeaderLine& overridden = data->context.leaderRoots[0].leaderLines[1];
    EXPECT_EQ(overridden.leaderIndex, 0);
    EXPECT_EQ(overridden.overrideFlags, row.lineOverrides ? 0x3Fu : 0u);
    // Root 2 is at position 1 and was filled with direction 1, so a release without this value
    // gives 0.
    EXPECT_EQ(data->context.leaderRoots[1].attachmentDirection, row.lineOverrides ? 1 : 0);
    ASSERT_NE(data->context.textContent(), nullptr);
    EXPECT_EQ(data->context.textContent()->columnSizes.length(), 2u);
    EXPECT_EQ(data->blockLabels.length(), 1u);
    // What the release holds comes back the same.
    expectSameValues(dwgValues(copy.get(), row.version), dwgValues(source.get(), row.version));
  }
}

TEST_F(MLeaderFiling, DwgBlockContentAndEmptyContext) {
  const OdDbMLeaderPtr source = added();
  OdDbMLeaderAnnotContextImpl& context = impl(source.get())->context;
  MLContent_Block* block = static_cast<MLContent_Block*>(context.setContent(1));
  block->blockRecordId = drawing.modelSpaceId;
  block->scale[2] = 3.0;
  // Each entry gets its own number, by row and then column: i = 7 goes to row 1, column 3. A
  // transposed matrix would therefore not pass.
  for (int i = 0; i < 16; ++i)
    block->transformation.entry[i / 4][i % 4] = i;
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  context.writeDwgFields(filer.get());
  // The sixteen values row by row, in the matrix's storage order.
  std::vector<double> doubles;
  for (const OdTestFilerValue& value : filer->values()) {
    if (value.kind == OdTestFilerValueKind::Double)
      doubles.push_back(value.reals[0]);
  }
  ASSERT_GE(doubles.size(), 16u);
  // The matrix is expected as the last sixteen doubles of the record. Points and vectors written
  // after it are recorded as other kinds and were filtered out above.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(doubles[doubles.size() - 16 + std::size_t(i)], double(i));
  filer->rewind();
  OdDbMLeaderAnnotContextImpl read;
  ASSERT_EQ(read.readDwgFields(filer.get()), eOk);
  ASSERT_NE(read.blockContent(), nullptr);
  EXPECT_EQ(read.blockContent()->transformation, block->transformation);
  EXPECT_EQ(read.blockContent()->scale[2], 3.0);
  EXPECT_EQ(read.blockContent()->blockRecordId, drawing.modelSpaceId);

  // No content: two false flags, and a null content back.
  OdDbMLeaderAnnotContextImpl empty;
  filer->clear();
  empty.writeDwgFields(filer.get());
  const auto bools = std::count_if(
      filer->values().begin(), filer->values().end(),
      [](const OdTestFilerValue& value) { return value.kind == OdTestFilerValueKind::Bool; });
  EXPECT_EQ(bools, 3); // text, block, normal reversed
  filer->rewind();
  // The context read into still holds the block from the first half of the test, so this also
  // shows that reading a record without content drops the old one.
  ASSERT_EQ(read.readDwgFields(filer.get()), eOk);
  EXPECT_EQ(read.content, nullptr);
  EXPECT_EQ(read.contentKind, 0);

  // A text flag over block content cannot be written.
  context.hasText = true;
  EXPECT_EQ(codeOf([&] { context.writeDwgFields(filer.get()); }), eIllegalEntityType);
}

// Break points of other producers are read and dropped; counts that cannot be met fail the read.
TEST_F(MLeaderFiling, DwgBreakPointsAndCounts) {
  // The record is put together by hand because the writer produces no break points. It has one
  // root with one pair of break points and one line with two pairs, and the reader has to step
  // over them to reach the indexes that follow.
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database);
  filer->writeInt32(1); // roots
  filer->writeBool(true);
  filer->writeBool(false);
  filer->writePoint3d(OdGePoint3d(1.0, 2.0, 0.0));
  filer->writeVector3d(OdGeVector3d::kXAxis);
  filer->writeInt32(1); // break pairs
  filer->writePoint3d(OdGePoint3d(9.0, 9.0, 9.0));
  filer->writePoint3d(OdGePoint3d(8.0, 8.0, 8.0));
  // The leader index comes after the break points. Skipping too few or too many of them would put
  // another value here, which the check for 4 catches.
  filer->writeInt32(4); // leader index
  filer->writeDouble(0.5);
  filer->writeInt32(1); // lines
  filer->writeInt32(1);
  filer->writePoint3d(OdGePoint3d(3.0, 3.0, 0.0));
  filer->writeInt32(1); // break entries
  filer->writeInt32(0);
  // Two pairs in this entry, hence the four points that the loop writes.
  filer->writeInt32(2);
  for (int i = 0; i < 4; ++i)
    filer->writePoint3d(OdGePoint3d(i, i, i));
  filer->writeInt32(7); // line index
  // From here on come the context's own values: a double, a point, three doubles and four 16-bit
  // integers, then false for text and for block, the plane's origin and axes, and the reversed
  // flag.
  filer->writeDouble(1.0);
  filer->writePoint3d(OdGePoint3d());
  for (int i = 0; i < 3; ++i)
    filer->writeDouble(0.0);
  for (int i = 0; i < 4; ++i)
    filer->writeInt16(0);
  filer->writeBool(false);
  filer->writeBool(false);
  filer->writePoint3d(OdGePoint3d());
  filer->writeVector3d(OdGeVector3d::kXAxis);
  filer->writeVector3d(OdGeVector3d::kYAxis);
  filer->writeBool(false);
  filer->rewind();
  OdDbMLeaderAnnotContextImpl context;
  ASSERT_EQ(context.readDwgFields(filer.get()), eOk);
  EXPECT_EQ(filer->readPosition(), filer->values().size());
  ASSERT_EQ(context.leaderRoots.length(), 1u);
  EXPECT_EQ(context.leaderRoots[0].leaderIndex, 4);
  ASSERT_EQ(context.leaderRoots[0].leaderLines.length(), 1u);
  EXPECT_EQ(context.leaderRoots[0].leaderLines[0].leaderLineIndex, 7);
  // The line's part of the record holds just its own index, 7. The leader index 4 is handed down
  // from the root it was read under.
  EXPECT_EQ(context.leaderRoots[0].leaderLines[0].leaderIndex, 4);
  EXPECT_EQ(context.leaderRoots[0].leaderLines[0].vertices.length(), 1u);
  // Written back, the counts are zero.
  filer->clear();
  context.writeDwgFields(filer.get());
  // The values before it are the root count, two flags, the connection point and the direction, at
  // positions 0 to 4, so position 5 is the root's count of break pairs.
  EXPECT_EQ(filer->values()[5].integer, 0);

  // A negative count.
  filer->clear();
  filer->writeInt32(-1);
  filer->rewind();
  // The failure arrives as a thrown error and not as a returned code, since codeOf drops what the
  // call returns.
  EXPECT_EQ(codeOf([&] { context.readDwgFields(filer.get()); }), eObjectImproperlyRead);

  // A count larger than the record can hold allocates nothing and fails.
  const OdTestStreamDwgFilerPtr stream =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  // The stream holds this count and one flag, so 200000000 roots cannot follow. The reader has to
  // judge the count against the data that is left before it reserves memory for it.
  stream->writeInt32(200000000);
  stream->writeBool(false);
  stream->rewind();
  EXPECT_EQ(codeOf([&] { context.readDwgFields(stream.get()); }), eObjectImproperlyRead);
}

TEST_F(MLeaderFiling, DxfGroupOrder) {
  // The proxy graphics written before the multileader's groups draw its text.
  static ExSystemServices services;
  const OdTestServicesScope files(&services);
  odInitFontModule();
  // The guard unloads the font module on every way out, including a fatal assertion that returns
  // early. It is declared after the services and before the multileaders, so the multileaders are
  // released first, then the fonts, then the services.
  struct FontModule {
    ~FontModule() { odUninitFontModule(); }
  } fontModule;
  const OdDbMLeaderPtr source = added();
  fill(source.get());
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  source->writeDxfFields(filer.get());
  const std::vector<int> groups = ownGroups(filer.get());
  // The two 144 groups in a row are the two column sizes; a third size would add a third one.
  const std::vector<int> text = {304, 11,  340, 12,  13,  42,  43,  44,  45,  170, 90,  171, 172,
                                 91,  141, 92,  291, 292, 173, 293, 142, 143, 294, 144, 144, 295};
  std::vector<int> expected = {270, 300, 40, 10, 41, 140, 145, 174, 175, 176, 177, 290};
  expected.insert(expected.end(), text.begin(), text.end());
  expected.insert(expected.end(), {296, 110, 111, 112, 297});
  // Root 0: a plain line and an overridden one; root 2: one plain line.
  const std::vector<int> rootStart = {302, 290, 291, 10, 11, 90, 40};
  // The colour group 92 is present although this line overrides nothing: a new line is by block,
  // and the value left out by the writer is by layer.
  const std::vector<int> plainLine = {304, 10, 10, 91, 92, 305}; // by block
  // Differs from the plain line by the type, line type, weight, arrow size, arrowhead and flags,
  // which appear because they are away from their defaults. The two 10 groups are the two
  // vertices.
  const std::vector<int> fullLine = {304, 10, 10, 91, 170, 92, 340, 171, 40, 341, 93, 305};
  expected.insert(expected.end(), rootStart.begin(), rootStart.end());
  expected.insert(expected.end(), plainLine.begin(), plainLine.end());
  expected.insert(expected.end(), fullLine.begin(), fullLine.end());
  expected.insert(expected.end(), {271, 303});
  expected.insert(expected.end(), rootStart.begin(), rootStart.end());
  expected.insert(expected.end(), plainLine.begin(), plainLine.end());
  // 271 and 303 end the second root, and 272, 273 and 301 then end the context. The multileader's
  // own groups follow, and they use numbers such as 90, 170 and 340 again, so a group's meaning
  // depends on whether the context is still open.
  expected.insert(expected.end(), {271, 303, 272, 273, 301});
  // 94 and 345 are the one arrowhead, and 330, 177, 44 and 302 the one block label. The arrowhead
  // is written here at 2013 too, although the DWG record of that release leaves the list out.
  expected.insert(expected.end(), {340, 90,  170, 91,  341, 171, 290, 291, 41,  342, 42,  172, 343,
                                   173, 95,  174, 175, 92,  292, 93,  10,  43,  176, 293, 94,  345,
                                   330, 177, 44,  302, 294, 178, 179, 45,  271, 272, 273, 295});
  EXPECT_EQ(groups, expected);
  const std::vector<OdTestFilerValue>& items = filer->items();
  // Returns the text of the first item with the code, or an empty string when there is none. It
  // searches the entity's groups as well, so it suits codes that do not turn up earlier with
  // another meaning.
  const auto textOf = [&](int code) {
    for (const OdTestFilerValue& item : items) {
      if (item.groupCode == code)
        return item.text;
    }
    return OdString();
  };
  EXPECT_EQ(textOf(300), OdString(u"CONTEXT_DATA{"));
  EXPECT_EQ(textOf(305), OdString(u"}"));

  filer->rewind();
  const OdDbMLeaderPtr copy = added();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  // The DXF copy is checked through DWG recordings of both, which covers many fields at once. The
  // arrowhead list is not part of the 2013 recording; the 2007 comparison below does hold it.
  expectSameValues(dwgValues(copy.get(), OdDb::kAC1027), dwgValues(source.get(), OdDb::kAC1027));

  // 2007: no 270, no line values, no attachment direction or top and bottom attachments, but
  // the arrowhead list.
  filer->clear();
  filer->setDwgVersion(OdDb::kAC1021);
  source->writeDxfFields(filer.get());
  const std::vector<int> old = ownGroups(filer.get());
  // Starting with 300 shows that the leading 270 of later releases is missing.
  EXPECT_EQ(old.front(), 300);
  for (const int absent : {270, 271, 272, 273})
    EXPECT_EQ(std::count(old.begin(), old.end(), absent), 0) << absent;
  EXPECT_EQ(std::count(old.begin(), old.end(), 345), 1);
  filer->rewind();
  const OdDbMLeaderPtr oldCopy = added();
  ASSERT_EQ(oldCopy->readDxfFields(filer.get()), eOk);
  expectSameValues(dwgValues(oldCopy.get(), OdDb::kAC1021), dwgValues(source.get(), OdDb::kAC1021));
}

TEST_F(MLeaderFiling, DxfDefaultsAndOmissions) {
  const OdDbMLeaderPtr source = added();
  OdDbMLeaderImpl* data = impl(source.get());
  // A zero size is left out of the file. A new multileader holds 4.0, so the reader has to put the
  // zero back itself, which the copy is checked for below.
  data->arrowheadSize = 0.0;
  MLeaderRoot root;
  root.leaderIndex = 3;
  root.attachmentDirection = 1;
  data->context.leaderRoots.append(root); // a root without lines
  // A by-layer line holds only its index; a new line's by-block colour is written.
  MLeaderRoot lined;
  lined.leaderIndex = 5;
  MLeaderLine byLayer;
  byLayer.color = OdCmColor();
  lined.leaderLines.append(byLayer);
  lined.leaderLines.append(MLeaderLine());
  data->context.leaderRoots.append(lined);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  source->writeDxfFields(filer.get());
  const std::vector<int> groups = ownGroups(filer.get());
  // Null ids and a zero arrowhead size are left out, as are the line's default values; a
  // context without content says so twice.
  for (const int absent : {342, 344, 42})
    EXPECT_EQ(std::count(groups.begin(), groups.end(), absent), 0) << absent;
  // There is no text content in this record, whose text group is also 304, and the first root has
  // no lines. The first 304 found is thus the by-layer line of the second root.
  const auto line = std::find(groups.begin(), groups.end(), 304);
  ASSERT_NE(line, groups.end());
  // Neither line has vertices, so no 10 appears. The by-layer line is 304, 91, 305, the new line
  // adds its colour as 92, and 271 then belongs to the root.
  EXPECT_EQ(std::vector<int>(line, line + 8),
            (std::vector<int>{304, 91, 305, 304, 91, 92, 305, 271}));
  // The first 290 is the context's false text flag; the roots use 290 as well, but they come
  // later. The block flag 296 follows at once, so nothing is written between the two when there is
  // no content.
  const auto flags = std::find(groups.begin(), groups.end(), 290);
  ASSERT_NE(flags, groups.end());
  EXPECT_EQ(*(flags + 1), 296);

  filer->rewind();
  const OdDbMLeaderPtr copy = added();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  const OdDbMLeaderImpl* back = impl(copy.get());
  EXPECT_EQ(back->context.content, nullptr);
  ASSERT_EQ(back->context.leaderRoots.length(), 2u);
  EXPECT_EQ(back->context.leaderRoots[0].leaderIndex, 3);
  EXPECT_EQ(back->context.leaderRoots[0].attachmentDirection, 1);
  EXPECT_EQ(back->context.leaderRoots[0].leaderLines.length(), 0u);
  ASSERT_EQ(back->context.leaderRoots[1].leaderLines.length(), 2u);
  const MLeaderLine& read = back->context.leaderRoots[1].leaderLines[0];
  EXPECT_EQ(read.leaderIndex, 5);
  EXPECT_EQ(read.leaderLineType, 1);
  EXPECT_EQ(read.lineWeight, -2);
  // The values left out come back as they were written.
  EXPECT_EQ(read.color.color(), 0xC0000000u);
  EXPECT_EQ(back->context.leaderRoots[1].leaderLines[1].color.color(), 0xC1000000u);
  // The same holds here: the missing group means 0.0 and not the 4.0 of a new multileader.
  EXPECT_EQ(back->arrowheadSize, 0.0);

  // A filer asking for every value gets the defaults too.
  filer->clear();
  filer->setIncludesDefaultValues(true);
  source->writeDxfFields(filer.get());
  const std::vector<int> all = ownGroups(filer.get());
  for (const int present : {342, 344, 42, 93, 341})
    EXPECT_GE(std::count(all.begin(), all.end(), present), 1) << present;
}

TEST_F(MLeaderFiling, DxfReaderEntryRules) {
  const OdDbMLeaderPtr leader = added();
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  // Writes a valid start of a record: the base entity's groups through a qualified call, then the
  // marker. The test adds the multileader's groups by hand, so it can give the reader orders and
  // values that the writer does not produce.
  const auto entityGroups = [&]() {
    filer->clear();
    leader->OdDbEntity::writeDxfFields(filer.get());
    filer->writeSubclassMarker(u"AcDbMLeader");
  };
  // 2010 without the leading 270.
  entityGroups();
  filer->writeString(300, u"CONTEXT_DATA{");
  filer->rewind();
  // Reading in 2010 or later must begin with 270. The error is returned and not thrown, unlike the
  // failures of the DWG reader.
  EXPECT_EQ(leader->readDxfFields(filer.get()), eInvalidInput);

  // 2004: a context that starts with 40, a root with break groups of other producers, labels
  // whose groups come in another order, and 171 widened.
  filer->setDwgVersion(OdDb::kAC1018);
  entityGroups();
  // Here the context starts directly with its scale, without the 300 group that opens it in the
  // files written above. The reader accepts both beginnings.
  filer->writeDouble(40, 2.5);
  filer->writeString(302, u"LEADER{");
  filer->writeInt32(90, 6);
  // A break point of the root, to be dropped. Inside the line the groups 11 and 90 are dropped in
  // the same way: the line keeps one vertex, and its index is the 8 from group 91 and not the 99.
  filer->writePoint3d(12, OdGePoint3d(7.0, 7.0, 7.0));
  filer->writeString(304, u"LEADER_LINE{");
  filer->writePoint3d(10, OdGePoint3d(1.0, 1.0, 0.0));
  filer->writePoint3d(11, OdGePoint3d(5.0, 5.0, 5.0));
  filer->writeInt32(90, 99);
  filer->writeInt32(91, 8);
  filer->writeString(305, u"}");
  filer->writeString(303, u"}");
  filer->writeString(301, u"}");
  // A negative 16-bit value has to keep its sign when it is stored in the wider field: -3 stays
  // -3.
  filer->writeInt16(171, -3);
  filer->writeObjectId(330, drawing.byLayerId);
  // Inside the context 302 opens a leader, but after the closing 301 it is a label's text. The
  // writer puts it last in a label; here it comes right after the 330 that starts the label, and
  // the index and width still have to reach the same label.
  filer->writeString(302, u"label");
  filer->writeInt16(177, 2);
  filer->writeDouble(44, 0.25);
  filer->writeBool(94, true);
  filer->writeObjectId(345, drawing.byBlockId);
  filer->writeDouble(45, 3.0);
  filer->rewind();
  ASSERT_EQ(leader->readDxfFields(filer.get()), eOk);
  const OdDbMLeaderImpl* data = impl(leader.get());
  EXPECT_EQ(data->context.overallScale, 2.5);
  ASSERT_EQ(data->context.leaderRoots.length(), 1u);
  const MLeaderRoot& root = data->context.leaderRoots[0];
  EXPECT_EQ(root.leaderIndex, 6);
  ASSERT_EQ(root.leaderLines.length(), 1u);
  EXPECT_EQ(root.leaderLines[0].vertices.length(), 1u);
  EXPECT_EQ(root.leaderLines[0].leaderLineIndex, 8);
  EXPECT_EQ(root.leaderLines[0].leaderIndex, 6);
  EXPECT_EQ(data->leaderLineWeight, -3);
  ASSERT_EQ(data->blockLabels.length(), 1u);
  EXPECT_EQ(data->blockLabels[0].text, OdString(u"label"));
  EXPECT_EQ(data->blockLabels[0].uiIndex, 2);
  EXPECT_EQ(data->blockLabels[0].width, 0.25);
  ASSERT_EQ(data->arrowheads.length(), 1u);
  EXPECT_EQ(data->arrowheads[0].arrowheadId, drawing.byBlockId);
  EXPECT_EQ(data->scaleFactor, 3.0);

  // Any other first group of the context is refused.
  entityGroups();
  // The release is still 2004, so no 270 is expected. The reader looks at the first group itself,
  // and 41 is neither of the two accepted beginnings.
  filer->writeDouble(41, 2.5);
  filer->rewind();
  EXPECT_EQ(leader->readDxfFields(filer.get()), eInvalidInput);
}

TEST_F(MLeaderProperties, LeadersLinesAndVertices) {
  const OdDbMLeaderPtr leader = added();
  fill(leader.get());
  OdArray<int> leaders;
  leader->getLeaderIndexes(leaders);
  ASSERT_EQ(leaders.length(), 2u);
  EXPECT_EQ(leaders[1], 2);
  OdArray<int> lines;
  leader->getLeaderLineIndexes(0, lines);
  EXPECT_EQ(lines.length(), 2u);
  // There are two roots, but they are named 0 and 2, so 1 is refused even though it is a valid
  // array position.
  EXPECT_EQ(codeOf([&] {
              OdArray<int> none;
              leader->getLeaderLineIndexes(1, none);
            }),
            eInvalidIndex);

  int count = 0;
  ASSERT_EQ(leader->numVertices(1, count), eOk);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(leader->numVertices(5, count), eInvalidIndex);
  OdGePoint3d point;
  leader->getVertex(1, 2, point);
  EXPECT_EQ(point, OdGePoint3d(10.0, 5.0, 0.0)); // the root's connection point
  leader->getVertex(2, 2, point);
  EXPECT_EQ(point, OdGePoint3d(12.0, 5.0, 0.0));
  EXPECT_EQ(codeOf([&] { leader->getVertex(1, 3, point); }), eInvalidVertexIndex);
  EXPECT_EQ(codeOf([&] { leader->getVertex(1, -1, point); }), eInvalidVertexIndex);
  EXPECT_EQ(codeOf([&] { leader->getVertex(9, 0, point); }), eInvalidIndex);
  // The last vertex can be read but not set, because it belongs to the root and is shared by all
  // of its lines. Setting a vertex reports errors by return value, while getVertex throws.
  EXPECT_EQ(leader->setVertex(1, 2, OdGePoint3d()), eInvalidVertexIndex);
  EXPECT_EQ(leader->setVertex(9, 0, OdGePoint3d()), eInvalidIndex);
  ASSERT_EQ(leader->setVertex(1, 1, OdGePoint3d(4.0, 4.0, 0.0)), eOk);
  leader->getVertex(1, 1, point);
  EXPECT_EQ(point, OdGePoint3d(4.0, 4.0, 0.0));

  OdGeVector3d direction;
  leader->getDoglegDirection(2, direction);
  EXPECT_EQ(direction, -OdGeVector3d::kXAxis);
  EXPECT_EQ(codeOf([&] { leader->getDoglegDirection(1, direction); }), eInvalidIndex);
  // Clears the bits set by fill, so that the bit tested next can come only from the calls below.
  impl(leader.get())->overrideFlags = 0;
  // An unknown leader index is ignored without an error, and it must not mark the dogleg length as
  // overridden either. Asking for the length of the same index does throw.
  leader->setDoglegLength(7, 1.0);
  EXPECT_FALSE(leader->isOverride(0x80));
  leader->setDoglegLength(2, 1.0);
  EXPECT_TRUE(leader->isOverride(0x80));
  EXPECT_EQ(leader->doglegLength(2), 1.0);
  EXPECT_EQ(codeOf([&] { leader->doglegLength(7); }), eInvalidInput);

  // The dogleg counts as enabled only with a positive length.
  impl(leader.get())->enableDogleg = true;
  impl(leader.get())->doglegLength = 0.0;
  // The stored flag is true here, so the getter weighs the length as well: 0.0 turns the answer to
  // false.
  EXPECT_FALSE(leader->enableDogleg());
  EXPECT_FALSE(leader->isDoglegEnabled());

  OdGePlane plane;
  OdInt32 planarity = 0;
  ASSERT_EQ(leader->getPlane(plane, planarity), eOk);
  // The parallel test accepts both senses of the normal. That matters because fill sets the
  // reversed flag, so the sign is not what is checked here.
  EXPECT_TRUE(plane.normal().isParallelTo(OdGeVector3d::kZAxis));
}

TEST_F(MLeaderProperties, TextOfTheContent) {
  const OdDbMLeaderPtr leader = added();
  fill(leader.get());
  OdDbMLeaderImpl* data = impl(leader.get());
  EXPECT_EQ(leader->textLocation(), OdGePoint3d(12.0, 5.0, 0.0));
  // The MText is built from both data objects: the height of 0.25 comes from the context, while
  // contents, width and location come from the text content. The content's attachment of 2 becomes
  // horizontal mode 1.
  OdDbMTextPtr text = leader->mtext();
  ASSERT_FALSE(text.isNull());
  EXPECT_EQ(text->contents(), OdString(u"NOTE {\\C1;red}"));
  EXPECT_EQ(text->horizontalMode(), 1);
  EXPECT_EQ(text->textHeight(), 0.25);
  EXPECT_EQ(text->width(), 3.0);
  EXPECT_EQ(text->location(), OdGePoint3d(12.0, 5.0, 0.0));

  // Underlined text for attachment 8 of horizontal attachment.
  data->textAttachmentDirection = 0;
  data->context.textRightAttachment = 8;
  EXPECT_EQ(leader->mtext()->contents(), OdString(u"\\LNOTE {\\C1;red}"));
  data->textAttachmentDirection = 1;
  EXPECT_EQ(leader->mtext()->contents(), OdString(u"NOTE {\\C1;red}"));

  // An alignment outside 1 to 3 (0 is the content's default) builds a left-aligned text and
  // stays as stored.
  for (const OdInt16 attachment : {0, 4, -1}) {
    SCOPED_TRACE(attachment);
    data->context.textContent()->attachment = attachment;
    EXPECT_EQ(leader->mtext()->horizontalMode(), 0);
    EXPECT_EQ(data->context.textContent()->attachment, attachment);
  }

  // Block content: no text.
  data->context.setContent(1);
  EXPECT_TRUE(leader->mtext().isNull());
  EXPECT_EQ(codeOf([&] { leader->textLocation(); }), eInvalidContextOfExecution);
  // fill stored 2 as the entity's content type and setContent does not touch it, so the answer of
  // 1 comes from the content the context holds.
  EXPECT_EQ(leader->contentType(), 1);
}

// A line of one vertex for a root.
MLeaderLine lineAt(OdInt32 index, OdInt32 root, const OdGePoint3d& vertex) {
  MLeaderLine line;
  line.leaderLineIndex = index;
  line.leaderIndex = root;
  line.vertices.append(vertex);
  return line;
}

// Leaves the connection point, landing distance and dogleg flag at their defaults, so what a test
// finds there later was put there by the layout.
MLeaderRoot rootAt(OdInt32 index, const OdGeVector3d& direction) {
  MLeaderRoot root;
  root.leaderIndex = index;
  root.direction = direction;
  return root;
}

TEST_F(MLeaderLayout, TextMovedAcrossALeaderGetsANewRoot) {
  // The text is measured with the fonts of the font module.
  static ExSystemServices services;
  const OdTestServicesScope files(&services);
  odInitFontModule();
  struct FontModule {
    ~FontModule() { odUninitFontModule(); }
  } fontModule;
  drawing.addTextStyleTable();
  OdDbObjectId id;
  {
    // The layout runs when a multileader is closed. Each step therefore works in its own block,
    // lets the pointer go and opens the id again to see the result.
    const OdDbMLeaderPtr leader = added();
    id = leader->objectId();
    OdDbMLeaderImpl* data = impl(leader.get());
    data->contentType = 2;
    // The dogleg of 0.5 and the landing gap of 0.1 fix the distance between text and connection
    // point used by the checks below.
    data->doglegLength = 0.5;
    data->enableDogleg = true;
    data->enableLanding = true;
    OdDbMLeaderAnnotContextImpl& context = data->context;
    context.landingGap = 0.1;
    context.textHeight = 1.0;
    MLContent_Text* text = static_cast<MLContent_Text*>(context.setContent(2));
    text->text = u"X";
    text->direction = OdGeVector3d::kXAxis;
    text->location = OdGePoint3d(20.0, 0.0, 0.0);
    // Roots 0 and 2 both come from the left; root 2's line lies left of any text position used.
    MLeaderRoot first = rootAt(0, OdGeVector3d::kXAxis);
    first.leaderLines.append(lineAt(0, 0, OdGePoint3d(10.0, 5.0, 0.0)));
    MLeaderRoot second = rootAt(2, OdGeVector3d::kXAxis);
    second.leaderLines.append(lineAt(1, 2, OdGePoint3d(-40.0, 5.0, 0.0)));
    // A root without vertices in its line never moves it.
    second.leaderLines.append(MLeaderLine());
    second.leaderLines.last().leaderLineIndex = 2;
    context.leaderRoots.append(first);
    context.leaderRoots.append(second);
  }
  {
    // Closing without a change of side keeps the roots and their directions.
    const OdDbMLeaderPtr leader = OdDbMLeader::cast(id.openObjectOrThrow(OdDb::kForWrite));
    // Fields are otherwise written straight into the data object, so a call on the multileader
    // itself goes before the close. Which bit it sets is not important to the test.
    leader->setOverride(0x1, true);
  }
  {
    const OdDbMLeaderPtr leader = OdDbMLeader::cast(id.openObjectOrThrow(OdDb::kForRead));
    const OdDbMLeaderAnnotContextImpl& context = impl(leader.get())->context;
    ASSERT_EQ(context.leaderRoots.length(), 2u);
    EXPECT_EQ(context.leaderRoots[0].direction, OdGeVector3d::kXAxis);
    // A root from the left meets the text's left side one gap and one dogleg before it.
    EXPECT_LT(context.leaderRoots[0].connectionPoint.x, 20.0 - 0.5);
  }
  {
    // The text moves 20 units to the left: the first line now lies on its right.
    const OdDbMLeaderPtr leader = OdDbMLeader::cast(id.openObjectOrThrow(OdDb::kForWrite));
    impl(leader.get())->context.textContent()->location = OdGePoint3d(0.0, 0.0, 0.0);
    leader->setOverride(0x1, true);
  }
  const OdDbMLeaderPtr leader = OdDbMLeader::cast(id.openObjectOrThrow(OdDb::kForRead));
  const OdDbMLeaderAnnotContextImpl& context = impl(leader.get())->context;
  ASSERT_EQ(context.leaderRoots.length(), 2u);
  // Root 0 lost its only line and is gone; the new root takes the smallest free index.
  EXPECT_EQ(context.leaderRoots[0].leaderIndex, 2);
  const MLeaderRoot& moved = context.leaderRoots[1];
  // Index 0 is free at the end, but the new root gets 1: its index is chosen while roots 0 and 2
  // are both still there, and the empty root 0 is removed afterwards. That removal also puts root
  // 2 at position 0 of the array.
  EXPECT_EQ(moved.leaderIndex, 1);
  EXPECT_EQ(moved.direction, -OdGeVector3d::kXAxis);
  EXPECT_TRUE(moved.doglegVectorSet);
  // The new root takes its landing distance from the multileader's dogleg length.
  EXPECT_DOUBLE_EQ(moved.landingDistance, 0.5);
  ASSERT_EQ(moved.leaderLines.length(), 1u);
  EXPECT_EQ(moved.leaderLines[0].leaderLineIndex, 0);
  // The line keeps its own index 0 and takes the index of its new root in place of the old one.
  EXPECT_EQ(moved.leaderLines[0].leaderIndex, 1);
  // It meets the text on its right side.
  EXPECT_GT(moved.connectionPoint.x, 0.5);
  // Both lines are still there, including the one without vertices, which gives no side to judge
  // by.
  EXPECT_EQ(context.leaderRoots[0].leaderLines.length(), 2u);
}

// With connection type 1 the layout on close moves the connection point; with type 7 it leaves the
// stored point alone. The block's transform is updated in both cases.
TEST_F(MLeaderLayout, BlockConnectionTypes) {
  const struct {
    OdInt16 connectionType;
    bool moved;
  } cases[] = {{1, true}, {7, false}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.connectionType);
    OdDbObjectId id;
    {
      const OdDbMLeaderPtr leader = added();
      id = leader->objectId();
      OdDbMLeaderImpl* data = impl(leader.get());
      data->contentType = 1;
      data->doglegLength = 2.0;
      data->enableDogleg = false; // not consulted for blocks
      OdDbMLeaderAnnotContextImpl& context = data->context;
      context.blockConnectionType = row.connectionType;
      MLContent_Block* block = static_cast<MLContent_Block*>(context.setContent(1));
      block->location = OdGePoint3d(5.0, 5.0, 0.0);
      MLeaderRoot root = rootAt(0, OdGeVector3d::kXAxis);
      root.connectionPoint = OdGePoint3d(-1.0, -1.0, 0.0);
      root.leaderLines.append(lineAt(0, 0, OdGePoint3d(0.0, 0.0, 0.0)));
      context.leaderRoots.append(root);
    }
    const OdDbMLeaderPtr leader = OdDbMLeader::cast(id.openObjectOrThrow(OdDb::kForRead));
    const OdDbMLeaderAnnotContextImpl& context = impl(leader.get())->context;
    ASSERT_EQ(context.leaderRoots.length(), 1u);
    // For type 1 the point lies one dogleg before the block, against the root's direction: 5 - 2 =
    // 3 on x, with y taken from the block. The 2.0 counts although the dogleg is switched off.
    EXPECT_EQ(context.leaderRoots[0].connectionPoint,
              row.moved ? OdGePoint3d(3.0, 5.0, 0.0) : OdGePoint3d(-1.0, -1.0, 0.0));
    // The block transform follows the content.
    EXPECT_EQ(context.blockContent()->transformation.getTranslation(), OdGeVector3d(5.0, 5.0, 0.0));
  }
}

TEST_F(MLeaderLayout, ConnectionPointsWithoutMeasurableContent) {
  const OdDbMLeaderPtr leader = added();
  OdDbMLeaderImpl* data = impl(leader.get());
  data->doglegLength = 2.0;
  // Starts away from each expected result, so a call that returned eOk without setting the point
  // would fail the first check.
  OdGePoint3d point(9.0, 9.0, 9.0);
  // No content and no root: the origin.
  EXPECT_EQ(leader->connectionPoint(OdGeVector3d::kXAxis, point), eOk);
  EXPECT_EQ(point, OdGePoint3d::kOrigin);
  // The landing end is the connection point moved by the dogleg along the root's direction: from
  // (1, 1) down by 2.0 to (1, -1). The direction differs from the vectors passed in, which shows
  // that those are not used.
  MLeaderRoot root = rootAt(0, -OdGeVector3d::kYAxis);
  root.connectionPoint = OdGePoint3d(1.0, 1.0, 0.0);
  data->context.leaderRoots.append(root);
  const struct {
    OdUInt16 contentType;
    OdGeVector3d vector;
    OdGePoint3d expected;
  } cases[] = {
      // The first root's landing end, for any vector.
      {0, OdGeVector3d::kXAxis, OdGePoint3d(1.0, -1.0, 0.0)},
      {0, OdGeVector3d::kYAxis, OdGePoint3d(1.0, -1.0, 0.0)},
      // A content type whose content the context does not hold answers as type 0.
      {2, OdGeVector3d::kXAxis, OdGePoint3d(1.0, -1.0, 0.0)},
      {1, -OdGeVector3d::kXAxis, OdGePoint3d(1.0, -1.0, 0.0)},
      // Other types: the origin.
      {5, OdGeVector3d::kXAxis, OdGePoint3d::kOrigin},
  };
  for (const auto& row : cases) {
    data->contentType = row.contentType;
    EXPECT_EQ(leader->connectionPoint(row.vector, point), eOk);
    EXPECT_EQ(point, row.expected) << row.contentType;
  }
}

} // namespace
