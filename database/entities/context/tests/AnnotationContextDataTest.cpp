// The per-scale data of texts, multi-line texts, attributes and dimensions: their DWG and DXF
// fields, the paper-size and column accessors, the copy from their entity and the
// transformation of the dimension data.

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/context/OdDbHatchContextDataImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

// Every context-data class registered, and a scale of paper 1 to drawing 100 in the drawing.
class AnnotationContextFixture : public ::testing::Test {
protected:
  // The classes are registered before the scale is created and added. Paper 1 to drawing 100 is a
  // factor of 0.01, which the paper-size tests calculate with, and scaleId has a value only once
  // addObject has run.
  AnnotationContextFixture() {
    OdDbScale::registerClass();
    oddbRegisterContextDataClasses();
    drawing.addTextStyleTable();
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(u"1:100"));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(100.0);
    drawing.database->addObject(scale.get());
    scaleId = scale->objectId();
  }
  ~AnnotationContextFixture() override {
    // The database goes first: it holds the scale object, whose class must still be registered
    // while it is destroyed.
    drawing.database.release();
    oddbUnregisterContextDataClasses();
    OdDbScale::unregisterClass();
  }

  OdTestDwgFilerPtr dwgFiler() const {
    return OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  }
  OdTestDxfFilerPtr dxfFiler() const {
    return OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024, drawing.database);
  }
  // The DWG values and DXF group codes a data writes after the common annotation-scale part.
  template <class T>
  std::vector<OdTestFilerValue> dwgFieldsOf(const T* data) const {
    // The qualified call skips virtual dispatch and writes the common part alone, to learn its
    // length. The full write then repeats that part, so twice the length is dropped: with 5 common
    // values and 8 own ones the filer holds 18, and the last 8 are returned.
    const OdTestDwgFilerPtr filer = dwgFiler();
    data->OdDbAnnotScaleObjectContextData::writeDwgFields(filer.get());
    const std::size_t common = filer->values().size();
    data->writeDwgFields(filer.get());
    return std::vector<OdTestFilerValue>(filer->values().begin() + std::ptrdiff_t(2 * common),
                                         filer->values().end());
  }
  template <class T>
  std::vector<int> dxfCodesOf(const T* data) const {
    const OdTestDxfFilerPtr filer = dxfFiler();
    data->writeDxfFields(filer.get());
    const std::vector<int> codes = filer->groupCodes();
    // 340 is the annotation scale's group and ends the common part. It must be present, since the
    // result starts one past it.
    const auto scale = std::find(codes.begin(), codes.end(), 340);
    return std::vector<int>(scale + 1, codes.end());
  }
  template <class T>
  OdSmartPtr<T> dwgCopy(const T* data) const {
    const OdTestDwgFilerPtr filer = dwgFiler();
    data->writeDwgFields(filer.get());
    filer->rewind();
    // Created from the data's runtime class, not from T, so a copy asked for through a base
    // pointer is still of the derived kind.
    OdSmartPtr<T> copy = T::cast(data->getRxClass()->createInstance().get());
    EXPECT_EQ(copy->readDwgFields(filer.get()), eOk);
    // The reader must use up exactly what the writer wrote. A field known to one side only shows
    // up here, even when the values compared later agree.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    return copy;
  }
  template <class T>
  OdSmartPtr<T> dxfCopy(const T* data) const {
    const OdTestDxfFilerPtr filer = dxfFiler();
    data->writeDxfFields(filer.get());
    filer->rewind();
    // As in dwgCopy, the runtime class decides the kind. Only the status of the read is checked
    // here, not the position it reached.
    OdSmartPtr<T> copy = T::cast(data->getRxClass()->createInstance().get());
    EXPECT_EQ(copy->readDxfFields(filer.get()), eOk);
    return copy;
  }

  // Declared first, so it is set up before the drawing and torn down after it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbObjectId scaleId;
};

using TextContextData = AnnotationContextFixture;
using DimensionContextData = AnnotationContextFixture;
using HatchContextData = AnnotationContextFixture;
using LeaderContextData = AnnotationContextFixture;

TEST_F(TextContextData, MTextDwgColumnsByType) {
  struct Case {
    OdInt32 type;
    bool autoHeight;
    std::vector<double> heights;
    std::size_t fieldCount; // after the common fields
    std::vector<double> heightsWritten;
  };
  // Eight placement fields; five column fields for types 1 and 2; heights only for dynamic
  // columns without auto height, the defined height (4) standing in for missing ones.
  const Case cases[] = {
      {0, false, {}, 8, {}},
      {1, false, {7.0}, 13, {}},
      {2, true, {7.0}, 13, {}},
      {2, false, {7.0, 8.0, 9.0}, 16, {7.0, 8.0, 9.0}},
      {2, false, {7.0}, 16, {7.0, 4.0, 4.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " heights " << c.heights.size());
    const OdDbMTextObjectContextDataPtr data = OdDbMTextObjectContextData::createObject();
    data->setAttachment(5);
    data->setDirection(OdGeVector3d(0.0, 1.0, 0.0));
    data->setLocation(OdGePoint3d(1.0, 2.0, 3.0));
    data->setWidth(10.0);
    data->setDefinedHeight(4.0);
    data->setActualWidth(9.0);
    data->setActualHeight(3.5);
    data->setColumnType(c.type);
    // Three columns in every case. With {7.0} two heights are missing, and 8 + 5 + 3 = 16 fields
    // are still written.
    data->setColumnCount(3);
    data->setColumnWidth(2.0);
    data->setColumnGutter(0.5);
    data->setColumnAutoHeight(c.autoHeight);
    OdArray<double> heights;
    for (double height : c.heights)
      heights.append(height);
    data->setColumnHeights(heights);

    const std::vector<OdTestFilerValue> fields = dwgFieldsOf(data.get());
    ASSERT_EQ(fields.size(), c.fieldCount);
    EXPECT_EQ(fields[0].kind, OdTestFilerValueKind::Int32);
    EXPECT_EQ(fields[0].integer, 5);
    // The heights begin at index 13, after the eight placement fields and the five column fields.
    for (std::size_t i = 0; i < c.heightsWritten.size(); ++i)
      EXPECT_EQ(fields[13 + i].reals[0], c.heightsWritten[i]);

    const OdDbMTextObjectContextDataPtr copy = dwgCopy(data.get());
    EXPECT_EQ(copy->attachment(), 5);
    EXPECT_EQ(copy->location(), data->location());
    EXPECT_EQ(copy->direction(), data->direction());
    EXPECT_EQ(copy->actualWidth(), 9.0);
    EXPECT_EQ(copy->actualHeight(), 3.5);
    EXPECT_EQ(copy->columnType(), c.type);
    // The copy holds what was written, not what was set: none for type 1 or auto height, and three
    // for the case that set only one.
    EXPECT_EQ(copy->columnHeights().length(), c.heightsWritten.size());
  }
}

TEST_F(TextContextData, MTextDxfGroupsAndMissingHeights) {
  const OdDbMTextObjectContextDataPtr data = OdDbMTextObjectContextData::createObject();
  data->setColumnType(2);
  data->setColumnCount(3);
  data->setDefinedHeight(2.5);
  OdArray<double> heights;
  heights.append(5.0);
  data->setColumnHeights(heights);
  data->setColumnFlowReversed(true);
  // 71 is the column type, and the groups after it belong to the columns. A single 46 stands for
  // the one height set; the DXF form does not pad the list as the DWG form does.
  EXPECT_EQ(dxfCodesOf(data.get()),
            (std::vector<int>{70, 10, 11, 40, 41, 42, 43, 71, 72, 44, 45, 73, 74, 46}));
  // One 46 read for three dynamic columns: the rest take the defined height.
  const OdDbMTextObjectContextDataPtr copy = dxfCopy(data.get());
  ASSERT_EQ(copy->columnHeights().length(), 3u);
  EXPECT_EQ(copy->columnHeight(0), 5.0);
  EXPECT_EQ(copy->columnHeight(1), 2.5);
  EXPECT_EQ(copy->columnHeight(2), 2.5);
  EXPECT_TRUE(copy->columnFlowReversed());

  // Only 1 sets the two flags.
  const OdTestDxfFilerPtr filer = dxfFiler();
  // The reader expects the common part first, so it is written from existing data, and only the
  // column groups under test are added by hand.
  data->OdDbAnnotScaleObjectContextData::writeDxfFields(filer.get());
  filer->writeInt16(71, 1);
  // 73 is the auto-height flag. A 2 is not zero and still has to read as false, while the 1 in
  // group 74 sets the reversed flow.
  filer->writeInt16(73, 2);
  filer->writeInt16(74, 1);
  filer->rewind();
  const OdDbMTextObjectContextDataPtr flags = OdDbMTextObjectContextData::createObject();
  ASSERT_EQ(flags->readDxfFields(filer.get()), eOk);
  EXPECT_FALSE(flags->columnAutoHeight());
  EXPECT_TRUE(flags->columnFlowReversed());

  // No columns: the column groups stay out.
  const OdDbMTextObjectContextDataPtr plain = OdDbMTextObjectContextData::createObject();
  EXPECT_EQ(dxfCodesOf(plain.get()), (std::vector<int>{70, 10, 11, 40, 41, 42, 43, 71}));
}

TEST_F(TextContextData, MTextPaperSizeAndColumnIndex) {
  const OdDbMTextObjectContextDataPtr data = OdDbMTextObjectContextData::createObject();
  // No scale: the paper getters give 0 and the setters change nothing.
  data->setWidth(3.0);
  // The width of 3 was stored, but without a scale there is no factor to turn it into a paper
  // size.
  EXPECT_EQ(data->paperDefinedWidth(), 0.0);
  data->setPaperDefinedWidth(10.0);
  EXPECT_EQ(data->width(), 3.0);

  data->setAnnotationScaleId(scaleId);
  data->setPaperDefinedWidth(10.0);
  data->setPaperDefinedHeight(2.0);
  // Drawing size is paper size divided by the factor: 10 / 0.01 = 1000 and 2 / 0.01 = 200. The
  // getter multiplies again, 1000 * 0.01 = 10.
  EXPECT_DOUBLE_EQ(data->width(), 1000.0);
  EXPECT_DOUBLE_EQ(data->definedHeight(), 200.0);
  EXPECT_DOUBLE_EQ(data->paperDefinedWidth(), 10.0);

  // A scale id that names something else.
  data->setAnnotationScaleId(drawing.layerZeroId);
  EXPECT_THROW(data->paperDefinedHeight(), OdError_NotThatKindOfClass);

  OdArray<double> heights;
  heights.append(1.0);
  heights.append(2.0);
  data->setColumnHeights(heights);
  data->setColumnHeight(1, 6.0);
  EXPECT_EQ(data->columnHeight(1), 6.0);
  // Two heights make 0 and 1 the valid indexes; -1 and 2 lie just outside on either side.
  for (OdInt32 bad : {-1, 2}) {
    EXPECT_THROW(data->columnHeight(bad), OdError_InvalidIndex);
    EXPECT_THROW(data->setColumnHeight(bad, 1.0), OdError_InvalidIndex);
  }
}

TEST_F(TextContextData, TextFieldsAndCopyFromText) {
  const OdDbTextObjectContextDataPtr data = OdDbTextObjectContextData::createObject();
  data->setHorizontalMode(2);
  data->setRotation(std::numbers::pi / 2);
  data->setPosition(OdGePoint2d(1.0, 2.0));
  data->setAlignmentPoint(OdGePoint2d(3.0, 4.0));

  const std::vector<OdTestFilerValue> fields = dwgFieldsOf(data.get());
  // Horizontal mode, rotation, position and alignment point. The mode is an Int16 here, unlike the
  // multi-line text's attachment, which is an Int32.
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].kind, OdTestFilerValueKind::Int16);
  EXPECT_EQ(fields[2].kind, OdTestFilerValueKind::Point2d);
  EXPECT_EQ(fields[2].reals[0], 1.0);
  EXPECT_EQ(fields[3].reals[0], 3.0);
  EXPECT_EQ(dxfCodesOf(data.get()), (std::vector<int>{70, 50, 10, 11}));
  // One set of checks serves both forms, since each must give back the same four values.
  for (const OdDbTextObjectContextDataPtr& copy : {dwgCopy(data.get()), dxfCopy(data.get())}) {
    EXPECT_EQ(copy->horizontalMode(), 2);
    EXPECT_NEAR(copy->rotation(), std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(copy->position(), data->position());
    EXPECT_EQ(copy->alignmentPoint(), data->alignmentPoint());
  }

  const OdDbTextPtr text = OdDbText::createObject();
  text->setPosition(OdGePoint3d(5.0, 6.0, 0.0));
  text->setRotation(0.25);
  const OdDbTextObjectContextDataPtr fromText = OdDbTextObjectContextData::createObject();
  // Set before the copy, so that the last check can show copyFromObject leaves the scale alone.
  fromText->setAnnotationScaleId(scaleId);
  fromText->copyFromObject(text.get());
  // The entity's position is a 3D point, and the data keeps its x and y.
  EXPECT_EQ(fromText->position(), OdGePoint2d(5.0, 6.0));
  EXPECT_EQ(fromText->rotation(), 0.25);
  EXPECT_EQ(fromText->horizontalMode(), 0);
  // The common fields stay.
  EXPECT_EQ(fromText->annotationScaleId(), scaleId);
}

TEST_F(TextContextData, MTextCopiesItsEntity) {
  // Registers the class for this test only. Locals are destroyed in reverse order, so the text and
  // the data declared below are released before rxUninit runs.
  struct MTextClass {
    MTextClass() { OdDbMText::rxInit(); }
    ~MTextClass() { OdDbMText::rxUninit(); }
  } mtextClass;
  const OdDbMTextPtr mtext(OdDbMText::pseudoConstructor());
  mtext->setLocation(OdGePoint3d(1.0, 2.0, 0.0));
  mtext->setWidth(12.0);
  mtext->setAttachment(OdDbMText::kMiddleCenter);
  const OdDbMTextObjectContextDataPtr data = OdDbMTextObjectContextData::createObject();
  data->copyFromObject(mtext.get());
  EXPECT_EQ(data->location(), OdGePoint3d(1.0, 2.0, 0.0));
  EXPECT_EQ(data->width(), 12.0);
  // The entity has an enumerator and the data a small integer, hence the cast before comparing.
  EXPECT_EQ(data->attachment(), OdUInt8(OdDbMText::kMiddleCenter));
}

TEST_F(TextContextData, AttributeEmbeddedMTextData) {
  const OdDbMTextAttributeObjectContextDataPtr data =
      OdDbMTextAttributeObjectContextData::createObject();
  data->setAnnotationScaleId(scaleId);
  data->setPosition(OdGePoint2d(1.0, 1.0));
  // The text groups 70, 50, 10 and 11, then 290, which tells whether embedded data follows. Here
  // none does, and the copy has none.
  EXPECT_EQ(dxfCodesOf(data.get()), (std::vector<int>{70, 50, 10, 11, 290}));
  EXPECT_TRUE(dxfCopy(data.get())->mtextContextData().isNull());

  const OdDbMTextObjectContextDataPtr embedded = OdDbMTextObjectContextData::createObject();
  // No scale is set on the embedded data: the DXF and the first DWG check below both depend on
  // that.
  embedded->setWidth(7.0);
  data->setMTextContextData(embedded.get());
  // DXF carries the embedded data; read back without a scale of its own it takes the
  // attribute's.
  const OdDbMTextAttributeObjectContextDataPtr fromDxf = dxfCopy(data.get());
  ASSERT_FALSE(fromDxf->mtextContextData().isNull());
  EXPECT_EQ(fromDxf->mtextContextData()->width(), 7.0);
  EXPECT_EQ(fromDxf->mtextContextData()->annotationScaleId(), scaleId);
  EXPECT_EQ(fromDxf->position(), OdGePoint2d(1.0, 1.0));

  // DWG carries it only when its scale resolves to a context of the drawing.
  const OdDbMTextAttributeObjectContextDataPtr withoutContext = dwgCopy(data.get());
  EXPECT_TRUE(withoutContext->mtextContextData().isNull());
  OdDbAnnotationScaleCollection* collection = static_cast<OdDbAnnotationScaleCollection*>(
      drawing.database->objectContextManager()->getContextCollection(
          OdString(kAnnotationScalesCollectionName)));
  // Makes the scale object known to the collection as a context. Together with the scale id set on
  // the embedded data next, this lets the DWG form carry it.
  collection->setScaleContext(OdDbScale::cast(scaleId.openObjectOrThrow().get()).get());
  embedded->setAnnotationScaleId(scaleId);
  const OdDbMTextAttributeObjectContextDataPtr withContext = dwgCopy(data.get());
  ASSERT_FALSE(withContext->mtextContextData().isNull());
  EXPECT_EQ(withContext->mtextContextData()->width(), 7.0);
}

// --- Dimensions ---

TEST_F(DimensionContextData, DwgAndDxfFieldsOfEveryKind) {
  // The id of this block lets the block reference be followed through both forms. The temporary
  // pointer the lambda returns lives until the whole call ends, so the record stays valid while it
  // is added.
  const OdDbObjectId blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(),
                                                  [] {
                                                    const OdDbBlockTableRecordPtr block =
                                                        OdDbBlockTableRecord::createObject();
                                                    block->setName(OdString(u"*D"));
                                                    return block;
                                                  }()
                                                      .get());
  // What each kind adds to the shared dimension fields: the number of points in DWG, and the group
  // codes in DXF, starting with a subclass marker 100. The large radial kind writes two markers,
  // 100 11 and then 100 12 13.
  struct Case {
    OdRxClass* descriptor;
    int points;
    std::vector<int> kindCodes;
  };
  const Case cases[] = {
      {OdDbDimensionObjectContextData::classDescriptor(), 0, {}},
      {OdDbAlignedDimensionObjectContextData::classDescriptor(), 1, {100, 11}},
      {OdDbAngularDimensionObjectContextData::classDescriptor(), 1, {100, 11}},
      {OdDbDiametricDimensionObjectContextData::classDescriptor(), 2, {100, 11, 12}},
      {OdDbOrdinateDimensionObjectContextData::classDescriptor(), 2, {100, 11, 12}},
      {OdDbRadialDimensionObjectContextData::classDescriptor(), 1, {100, 11}},
      {OdDbRadialDimensionLargeObjectContextData::classDescriptor(), 3, {100, 11, 100, 12, 13}},
  };
  const std::vector<int> common = {100, 2,   293, 10,  294, 140, 298, 291,
                                   70,  292, 71,  280, 295, 296, 297};
  for (const Case& c : cases) {
    SCOPED_TRACE(OdString(c.descriptor->name()).ansiChars());
    // Created through the descriptor and held by the base pointer. The copies below are of the
    // same kind because dwgCopy and dxfCopy go by the runtime class.
    const OdDbDimensionObjectContextDataPtr data =
        OdDbDimensionObjectContextData::cast(c.descriptor->createInstance().get());
    data->setTextPosition(OdGePoint2d(1.0, 2.0));
    data->setTextRotation(0.5);
    data->setBlockId(blockId);
    // 3 and 2 are above 1 on purpose: they come back as 1 from DWG and unchanged from DXF, so the
    // two forms can be told apart.
    data->setDimatfit(3);
    data->setDimtmove(2);
    data->setDimtix(true);
    data->setOverride(OdDbDimensionObjectContextData::kDimatfit);
    data->setFirstArrowFlipped(true);

    const std::vector<OdTestFilerValue> fields = dwgFieldsOf(data.get());
    // Fourteen fields common to the kinds plus one for each point: 14 for the plain dimension
    // data, 17 for the large radial one.
    ASSERT_EQ(fields.size(), 14u + std::size_t(c.points));
    EXPECT_EQ(fields[3].kind, OdTestFilerValueKind::HardPointerId);
    EXPECT_EQ(fields[10].kind, OdTestFilerValueKind::UInt8);

    // DWG keeps DIMATFIT and DIMTMOVE as one bit each; DXF keeps the values.
    const OdDbDimensionObjectContextDataPtr fromDwg = dwgCopy(data.get());
    EXPECT_EQ(fromDwg->dimatfit(), 1);
    EXPECT_EQ(fromDwg->dimtmove(), 1);
    EXPECT_EQ(fromDwg->blockId(), blockId);
    EXPECT_EQ(fromDwg->textPosition(), data->textPosition());
    EXPECT_TRUE(fromDwg->firstArrowFlipped());
    EXPECT_FALSE(fromDwg->secondArrowFlipped());
    EXPECT_TRUE(fromDwg->hasOverride(OdDbDimensionObjectContextData::kDimatfit));

    // The expected list is the common groups followed by those of the kind. Group 2, the block
    // name, is among the common ones because a block was set above.
    std::vector<int> codes = common;
    codes.insert(codes.end(), c.kindCodes.begin(), c.kindCodes.end());
    EXPECT_EQ(dxfCodesOf(data.get()), codes);
    const OdDbDimensionObjectContextDataPtr fromDxf = dxfCopy(data.get());
    EXPECT_EQ(fromDxf->dimatfit(), 3);
    EXPECT_EQ(fromDxf->dimtmove(), 2);
    EXPECT_TRUE(fromDxf->dimtix());
    EXPECT_EQ(fromDxf->blockId(), blockId);
    EXPECT_EQ(fromDxf->textRotation(), 0.5);
  }

  // Points of the kinds through both forms.
  const OdDbRadialDimensionLargeObjectContextDataPtr jogged =
      OdDbRadialDimensionLargeObjectContextData::createObject();
  // Three different x values, so that points read back in the wrong order would not compare equal.
  jogged->setChordPoint(OdGePoint3d(1.0, 0.0, 0.0));
  jogged->setOverrideCenter(OdGePoint3d(2.0, 0.0, 0.0));
  jogged->setJogPoint(OdGePoint3d(3.0, 0.0, 0.0));
  for (const OdDbRadialDimensionLargeObjectContextDataPtr& copy :
       {dwgCopy(jogged.get()), dxfCopy(jogged.get())}) {
    EXPECT_EQ(copy->chordPoint(), jogged->chordPoint());
    EXPECT_EQ(copy->overrideCenter(), jogged->overrideCenter());
    EXPECT_EQ(copy->jogPoint(), jogged->jogPoint());
  }

  // No block, or an erased one: no group 2.
  const OdDbDimensionObjectContextDataPtr plain = OdDbDimensionObjectContextData::createObject();
  // Index 0 is the subclass marker. With a block the next code would be 2; without one 293 moves
  // up into its place.
  EXPECT_EQ(dxfCodesOf(plain.get())[1], 293);
  plain->setBlockId(blockId);
  // Done last, because the cases above need the block alive. The data still holds the id, but an
  // erased block is not written.
  blockId.openObjectOrThrow(OdDb::kForWrite)->erase();
  EXPECT_EQ(dxfCodesOf(plain.get())[1], 293);
}

TEST_F(DimensionContextData, OverrideFlagsAndCachedBlock) {
  const OdDbDimensionObjectContextDataPtr data = OdDbDimensionObjectContextData::createObject();
  // Setting the variable to true also raises its override flag, and setting it to false below
  // clears the flag again.
  data->setDimtofl(true);
  EXPECT_TRUE(data->hasOverride(OdDbDimensionObjectContextData::kDimtofl));
  // Only the DIMTOFL setter touches the flags.
  data->setDimtix(true);
  EXPECT_FALSE(data->hasOverride(OdDbDimensionObjectContextData::kDimtix));
  data->setDimtofl(false);
  EXPECT_FALSE(data->hasOverride(0xFF));
  data->setOverride(OdDbDimensionObjectContextData::kDimtix |
                    OdDbDimensionObjectContextData::kDimtmove);
  // With false the call clears the named flag and no other: kDimtix, raised together with
  // kDimtmove just above, is still there afterwards.
  data->setOverride(OdDbDimensionObjectContextData::kDimtmove, false);
  EXPECT_TRUE(data->hasOverride(OdDbDimensionObjectContextData::kDimtix));
  EXPECT_FALSE(data->hasOverride(OdDbDimensionObjectContextData::kDimtmove));

  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  data->setCachedBlock(block.get());
  // A null id leaves the cached block in place, while the id of a real block, set next, drops it.
  data->setBlockId(OdDbObjectId());
  EXPECT_EQ(data->cachedBlock().get(), block.get());
  data->setBlockId(drawing.modelSpaceId);
  EXPECT_TRUE(data->cachedBlock().isNull());
}

TEST_F(DimensionContextData, CopyFromDimensionsOfItsKind) {
  const OdDbRotatedDimensionPtr rotated = OdDbRotatedDimension::createObject();
  drawing.database->addObject(rotated.get());
  rotated->setDimensionLineLocation(OdGePoint3d(4.0, 5.0, 0.0));
  rotated->setTextPosition(OdGePoint3d(1.0, 2.0, 0.0));
  // Marks the text position as chosen by the user, which the data reports further down as
  // defaultTextPosition() being false.
  rotated->useSetTextPosition();
  rotated->setArrowSecondIsFlipped(true);
  rotated->setTextRotation(0.75);

  // Without overrides the variables stay clear.
  const OdDbAlignedDimensionObjectContextDataPtr data =
      OdDbAlignedDimensionObjectContextData::createObject();
  // Set beforehand so that the copy has something to clear. The dimension overrides nothing, and
  // both the value and its flag must be gone afterwards.
  data->setDimtofl(true);
  data->copyFromObject(rotated.get());
  // The aligned data also serves a rotated dimension and takes its dimension line location as the
  // point. The text position loses its z.
  EXPECT_EQ(data->dimLinePoint(), OdGePoint3d(4.0, 5.0, 0.0));
  EXPECT_EQ(data->textPosition(), OdGePoint2d(1.0, 2.0));
  EXPECT_EQ(data->textRotation(), 0.75);
  EXPECT_TRUE(data->secondArrowFlipped());
  EXPECT_FALSE(data->defaultTextPosition());
  EXPECT_FALSE(data->hasOverride(0xFF));
  EXPECT_FALSE(data->dimtofl());

  // An overridden DIMTIX is held with its bit.
  rotated->setDimtix(true);
  // The second copy goes into the same data: what counts is the dimension's overrides now, not
  // those held from the first copy.
  data->copyFromObject(rotated.get());
  EXPECT_TRUE(data->hasOverride(OdDbDimensionObjectContextData::kDimtix));
  // The mask is the low eight bits without kDimtix, so the copy must not have raised the remaining
  // flags along with it.
  EXPECT_FALSE(data->hasOverride(~OdDbDimensionObjectContextData::kDimtix & 0xFF));
  EXPECT_TRUE(data->dimtix());

  // A kind that does not serve the dimension copies as an object: the wrong class.
  const OdDbRadialDimensionObjectContextDataPtr radial =
      OdDbRadialDimensionObjectContextData::createObject();
  EXPECT_THROW(radial->copyFromObject(rotated.get()), OdError);
}

TEST_F(DimensionContextData, TransformMovesTextPositionInPlaneAndPoints) {
  const OdDbDiametricDimensionObjectContextDataPtr data =
      OdDbDiametricDimensionObjectContextData::createObject();
  data->setTextPosition(OdGePoint2d(1.0, 2.0));
  data->setFarChordPoint(OdGePoint3d(1.0, 0.0, 0.0));
  data->setChordPoint(OdGePoint3d(-1.0, 0.0, 0.0));
  // A move along z only. The text position is a 2D point and stays at (1, 2), while the two chord
  // points, being 3D, go to z = 5.
  data->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, 5.0)));
  EXPECT_EQ(data->textPosition(), OdGePoint2d(1.0, 2.0));
  EXPECT_EQ(data->farChordPoint(), OdGePoint3d(1.0, 0.0, 5.0));
  EXPECT_EQ(data->chordPoint(), OdGePoint3d(-1.0, 0.0, 5.0));
  // The second move adds to the first: the text goes from x 1 to 11, the chord point from -1 to 9,
  // and its z stays 5.
  data->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10.0, 0.0, 0.0)));
  EXPECT_EQ(data->textPosition(), OdGePoint2d(11.0, 2.0));
  EXPECT_EQ(data->chordPoint(), OdGePoint3d(9.0, 0.0, 5.0));
}

TEST_F(DimensionContextData, TransformingTheDimensionMovesItsData) {
  const OdDbRotatedDimensionPtr rotated = OdDbRotatedDimension::createObject();
  drawing.database->addObject(rotated.get());
  OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(rotated.get());
  // The manager is created only when the dimension has none yet, so that an existing one is not
  // replaced.
  if (impl->contextDataManager() == nullptr)
    impl->createContextDataManager();
  auto* contexts = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
  const OdDbAlignedDimensionObjectContextDataPtr data =
      OdDbAlignedDimensionObjectContextData::createObject();
  data->setTextPosition(OdGePoint2d(1.0, 2.0));
  data->setDimLinePoint(OdGePoint3d(3.0, 0.0, 0.0));
  data->setAnnotationScaleId(scaleId);
  // The collection keeps this very object, not a copy, which is why the checks at the end can look
  // at data itself.
  contexts->addContextData(data.get());
  impl->contextDataManager()->addSubManager(contexts);

  // Only the dimension is transformed; its context data must follow. With a move of 10 along x the
  // text goes from 1 to 11 and the line point from 3 to 13.
  ASSERT_EQ(rotated->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10.0, 0.0, 0.0))), eOk);
  EXPECT_EQ(data->textPosition(), OdGePoint2d(11.0, 2.0));
  EXPECT_EQ(data->dimLinePoint(), OdGePoint3d(13.0, 0.0, 0.0));
}

// --- Hatches ---

OdDbHatchScaleContextDataImpl* hatchData(OdDbObject* data) {
  // An unchecked cast, so the argument must be hatch context data. The loop tests use it to reach
  // m_loops directly.
  return static_cast<OdDbHatchScaleContextDataImpl*>(OdDbObjectImpl::getImpl(data));
}

OdHatchPatternLine patternLine(double angle, double offset, std::initializer_list<double> dashes) {
  OdHatchPatternLine line;
  line.angle = angle;
  // The base point is always (1, 1) and the offset runs along y, so the results of a scaling are
  // easy to predict. In the dashes a negative length is a gap.
  line.basePoint.set(1.0, 1.0);
  line.patternOffset.set(0.0, offset);
  for (double dash : dashes)
    line.dashes.append(dash);
  return line;
}

TEST_F(HatchContextData, CopyTakesPatternAndInverseScaleFactor) {
  // Changes the fixture's scale to 1:50, a factor of 0.02. The pattern scale expected below is its
  // inverse, 1 / 0.02 = 50.
  OdDbScale::cast(scaleId.openObjectOrThrow(OdDb::kForWrite).get())->setDrawingUnits(50.0);
  // Registers the hatch class while the test runs. Being declared before the hatch, it is
  // destroyed after it.
  struct HatchClass {
    HatchClass() { OdDbHatch::rxInit(); }
    ~HatchClass() { OdDbHatch::rxUninit(); }
  } hatchClass;
  const OdDbHatchPtr hatch(OdDbHatch::pseudoConstructor());
  OdDbHatchImpl::getImpl(hatch.get())->patternLines().append(patternLine(0.5, 1.0, {2.0, -1.0}));

  const OdDbHatchScaleContextDataPtr data = OdDbHatchScaleContextData::createObject();
  data->setAnnotationScaleId(scaleId);
  data->copyFromObject(hatch.get());
  EXPECT_DOUBLE_EQ(data->patternScale(), 50.0);
  ASSERT_EQ(data->patternLines().length(), 1u);
  EXPECT_EQ(data->patternLines()[0].dashes.length(), 2u);

  // No scale to read: the pattern scale stays.
  const OdDbHatchScaleContextDataPtr unbound = OdDbHatchScaleContextData::createObject();
  // Without a scale id there is no factor to invert, so the pattern scale keeps the 1.0 that new
  // data starts with.
  unbound->copyFromObject(hatch.get());
  EXPECT_EQ(unbound->patternScale(), 1.0);
  // The view data copies only from its own class.
  const OdDbHatchViewContextDataPtr view = OdDbHatchViewContextData::createObject();
  view->copyFromObject(hatch.get());
  EXPECT_TRUE(view->patternLines().isEmpty());
}

TEST_F(HatchContextData, DxfLoopListAndUnknownEdgeKind) {
  const OdDbHatchScaleContextDataPtr prefix = OdDbHatchScaleContextData::createObject();
  // Writes by hand a list of two loops: the first of type 1 and flagged empty by 290, so that no
  // edges follow; the second of type 0 with one edge from (0, 0) to (1, 0). Only the edge's kind
  // varies between calls.
  const auto loopList = [&](OdInt16 edgeKind) {
    const OdTestDxfFilerPtr filer = dxfFiler();
    prefix->OdDbAnnotScaleObjectContextData::writeDxfFields(filer.get());
    filer->writeSubclassMarker(OdString(u"AcDbHatchObjectContextData"));
    // The number of loops. After it each loop brings its own 90 for the type and 290 for the empty
    // flag.
    filer->writeInt32(90, 2);
    filer->writeInt32(90, 1);
    filer->writeBool(290, true);
    filer->writeInt32(90, 0);
    filer->writeBool(290, false);
    filer->writeInt32(93, 1);
    filer->writeInt16(72, edgeKind);
    filer->writePoint2d(10, OdGePoint2d(0.0, 0.0));
    filer->writePoint2d(11, OdGePoint2d(1.0, 0.0));
    filer->rewind();
    return filer;
  };
  const OdDbHatchScaleContextDataPtr data = OdDbHatchScaleContextData::createObject();
  // Kind 1 is a line. The pattern groups 78, 40 and 10 are absent from this input, and the read
  // still succeeds.
  ASSERT_EQ(data->readDxfFields(loopList(1).get()), eOk);
  const std::vector<OdDbHatchImpl::Loop>& loops = hatchData(data.get())->m_loops;
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0].loopType, 1);
  EXPECT_TRUE(loops[0].isEmpty());
  EXPECT_EQ(loops[1].loopType, 0);
  ASSERT_EQ(loops[1].edges.size(), 1u);
  EXPECT_EQ(loops[1].edges[0]->type(), kLineSeg2d);
  // Written back as read.
  EXPECT_EQ(dxfCodesOf(data.get()),
            (std::vector<int>{100, 78, 40, 10, 90, 90, 290, 90, 290, 93, 72, 10, 11}));

  const OdDbHatchScaleContextDataPtr bad = OdDbHatchScaleContextData::createObject();
  try {
    bad->readDxfFields(loopList(5).get());
    // Reached only when the read did not throw. An unknown kind has to raise an error, since the
    // groups that follow it could not be interpreted.
    ADD_FAILURE() << "an edge of kind 5 was read";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidGroupCode);
  }
}

TEST_F(HatchContextData, PolylineLoopsInBothDxfForms) {
  const OdDbHatchScaleContextDataPtr data = OdDbHatchScaleContextData::createObject();
  std::vector<OdDbHatchImpl::Loop>& loops = hatchData(data.get())->m_loops;
  // A closed square with one bulge, compact and not.
  for (OdInt32 type : {OdInt32(OdDbHatchImpl::kPolylineLoop | OdDbHatchImpl::kCompactPolylineLoop),
                       OdInt32(OdDbHatchImpl::kPolylineLoop)}) {
    OdDbHatchImpl::Loop loop;
    loop.loopType = type;
    loop.polyline = std::make_unique<OdGeSegmentChain2d>();
    loop.polyline->vertices().append(OdGePoint2d(0.0, 0.0));
    loop.polyline->vertices().append(OdGePoint2d(1.0, 0.0));
    loop.polyline->vertices().append(OdGePoint2d(1.0, 1.0));
    loop.polyline->bulges().append(0.0);
    // Bulges go by vertex, each bending the segment that starts there. This one bends (1, 0) to
    // (1, 1), the second segment.
    loop.polyline->bulges().append(0.5);
    loop.polyline->bulges().append(0.0);
    // Closing adds the segment from (1, 1) back to (0, 0), so three vertices give three segments.
    loop.polyline->setClosed(true);
    // Moved because the loop owns its polyline through a unique_ptr and cannot be copied.
    loops.push_back(std::move(loop));
  }
  const OdDbHatchScaleContextDataPtr copy = dxfCopy(data.get());
  const std::vector<OdDbHatchImpl::Loop>& read = hatchData(copy.get())->m_loops;
  ASSERT_EQ(read.size(), 2u);
  // Loops keep their order: index 0 has the compact bit and stays a polyline, index 1 has not and
  // arrives as edges.
  ASSERT_TRUE(read[0].polyline);
  EXPECT_EQ(read[0].polyline->vertices().length(), 3u);
  // The loop without the compact bit comes back as its three segments, the second an arc.
  EXPECT_FALSE(read[1].polyline);
  ASSERT_EQ(read[1].edges.size(), 3u);
  EXPECT_EQ(read[1].edges[1]->type(), kCircArc2d);
  // The DWG form keeps both.
  const OdDbHatchScaleContextDataPtr fromDwg = dwgCopy(data.get());
  EXPECT_EQ(hatchData(fromDwg.get())->m_loops.size(), 2u);
}

TEST_F(HatchContextData, TransformAndSegmentCache) {
  const OdDbHatchViewContextDataPtr data = OdDbHatchViewContextData::createObject();
  OdHatchPattern lines;
  lines.append(patternLine(std::numbers::pi / 4, 0.5, {1.0, -0.25}));
  data->setPatternLines(lines);
  OdGePoint2dArray starts, ends;
  starts.append(OdGePoint2d(1.0, 0.0));
  ends.append(OdGePoint2d(2.0, 0.0));
  data->setCachedSegments(starts, ends);
  EXPECT_TRUE(data->segmentsValid());
  // Doubles every length and leaves directions alone: the dashes 1 and -0.25 become 2 and -0.5,
  // the offset 0.5 becomes 1, the base point (1, 1) becomes (2, 2), and the angle stays.
  data->transformBy(OdGeMatrix2d::scaling(2.0));
  const OdHatchPatternLine line = data->patternLines()[0];
  EXPECT_NEAR(line.angle, std::numbers::pi / 4, 1e-12);
  EXPECT_DOUBLE_EQ(line.dashes[0], 2.0);
  EXPECT_DOUBLE_EQ(line.dashes[1], -0.5);
  EXPECT_DOUBLE_EQ(line.patternOffset.y, 1.0);
  EXPECT_EQ(line.basePoint, OdGePoint2d(2.0, 2.0));
  OdGePoint2d start, end;
  // The cached segments are transformed along with the pattern: the end at (2, 0) is now at (4,
  // 0).
  data->segmentAt(0, start, end);
  EXPECT_EQ(end, OdGePoint2d(4.0, 0.0));
  EXPECT_EQ(data->numSegments(), 1);
  // With a single segment only index 0 is valid, so -1 and 1 are the nearest wrong ones.
  for (int bad : {-1, 1})
    EXPECT_THROW(data->segmentAt(bad, start, end), OdError_InvalidIndex);
  data->setSegmentsOutdated(true);
  EXPECT_FALSE(data->segmentsValid());

  // The view values after the scale data, in both forms.
  EXPECT_EQ(dxfCodesOf(data.get()), (std::vector<int>{100, 78, 53, 43, 44, 45, 46, 79, 49, 49, 40,
                                                      10, 90, 100, 330, 10, 51, 290}));
  EXPECT_EQ(dwgCopy(data.get())->patternLines()[0].dashes.length(), 2u);
  EXPECT_NEAR(dxfCopy(data.get())->patternLines()[0].angle, std::numbers::pi / 4, 1e-12);
}

// --- Leaders ---

TEST_F(LeaderContextData, VerticesAndTheirChecks) {
  const OdDbLeaderObjectContextDataPtr data = OdDbLeaderObjectContextData::createObject();
  // A recognisable value, to show that a failed lastVertex leaves its output untouched.
  OdGePoint3d last(7.0, 7.0, 7.0);
  EXPECT_EQ(data->lastVertex(last), eInvalidInput);
  EXPECT_EQ(last, OdGePoint3d(7.0, 7.0, 7.0));
  // On an empty leader the two calls differ: lastVertex returns a status, removeLastVertex throws.
  EXPECT_THROW(data->removeLastVertex(), OdError_InvalidIndex);
  EXPECT_TRUE(data->appendVertex(OdGePoint3d(1.0, 0.0, 0.0)));
  data->appendVertex(OdGePoint3d(2.0, 0.0, 0.0));
  for (int bad : {-1, 2}) {
    try {
      // Caught by hand rather than with EXPECT_THROW, because the code matters here: a bad vertex
      // index reports eInvalidInput.
      data->vertexAt(bad);
      ADD_FAILURE() << "vertex " << bad;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
    EXPECT_THROW(data->setVertexAt(bad, OdGePoint3d()), OdError);
  }
  // A shared array: changing one copy leaves the other.
  const OdGePoint3dArray shared = data->vertices();
  // The write must give the data an array of its own, so that the copy taken just before keeps the
  // old first vertex.
  data->setVertexAt(0, OdGePoint3d(5.0, 0.0, 0.0));
  EXPECT_EQ(shared[0], OdGePoint3d(1.0, 0.0, 0.0));
  EXPECT_EQ(data->lastVertex(last), eOk);
  EXPECT_EQ(last, OdGePoint3d(2.0, 0.0, 0.0));
  data->removeLastVertex();
  EXPECT_EQ(data->numVertices(), 1);
}

TEST_F(LeaderContextData, DwgAndDxfFields) {
  const OdDbLeaderObjectContextDataPtr data = OdDbLeaderObjectContextData::createObject();
  // A new one: BS 0, three zero vectors and a false bit.
  const std::vector<OdTestFilerValue> fresh = dwgFieldsOf(data.get());
  // The vertex count, a vector, the hook-line bit and two more vectors. With no vertices nothing
  // stands between the count and the first vector.
  ASSERT_EQ(fresh.size(), 5u);
  EXPECT_EQ(fresh[0].kind, OdTestFilerValueKind::Int16);
  EXPECT_EQ(fresh[2].kind, OdTestFilerValueKind::Bool);

  data->appendVertex(OdGePoint3d(1.0, 2.0, 0.0));
  data->appendVertex(OdGePoint3d(3.0, 4.0, 0.0));
  data->setXDirection(OdGeVector3d::kXAxis);
  data->setHookLineOnXDir(true);
  data->setBlockOffset(OdGeVector3d(0.0, 1.0, 0.0));
  data->setAnnotationOffset(OdGeVector3d(0.0, -0.09, 0.0));
  // One 10 for each vertex, directly after their count in 70.
  EXPECT_EQ(dxfCodesOf(data.get()), (std::vector<int>{70, 10, 10, 11, 290, 12, 13}));
  for (const OdDbLeaderObjectContextDataPtr& copy : {dwgCopy(data.get()), dxfCopy(data.get())}) {
    ASSERT_EQ(copy->numVertices(), 2);
    EXPECT_EQ(copy->vertexAt(1), OdGePoint3d(3.0, 4.0, 0.0));
    EXPECT_EQ(copy->xDirection(), OdGeVector3d::kXAxis);
    EXPECT_TRUE(copy->hookLineOnXDir());
    EXPECT_EQ(copy->blockOffset(), data->blockOffset());
    EXPECT_EQ(copy->annotationOffset(), data->annotationOffset());
  }

  // 70 only reserves: three announced, two read; a huge count sizes nothing.
  for (OdInt16 announced : {OdInt16(3), OdInt16(32767)}) {
    // The points are written by hand so that the count in 70 can disagree with them. 32767 is the
    // largest value an Int16 holds. The groups after the vertices are left out, and the read still
    // returns eOk.
    const OdTestDxfFilerPtr filer = dxfFiler();
    data->OdDbAnnotScaleObjectContextData::writeDxfFields(filer.get());
    filer->writeInt16(70, announced);
    filer->writePoint3d(10, OdGePoint3d(1.0, 0.0, 0.0));
    filer->writePoint3d(10, OdGePoint3d(2.0, 0.0, 0.0));
    filer->rewind();
    const OdDbLeaderObjectContextDataPtr read = OdDbLeaderObjectContextData::createObject();
    ASSERT_EQ(read->readDxfFields(filer.get()), eOk);
    // The vertices actually read decide, not the announced number.
    EXPECT_EQ(read->numVertices(), 2);
  }
}

TEST_F(LeaderContextData, MultileaderRecordMarkersByRelease) {
  const OdDbMLeaderObjectContextDataPtr data = OdDbMLeaderObjectContextData::createObject();
  data->setAnnotationScaleId(scaleId);
  // Writes the data for the given release, looks for the opening marker among the texts written,
  // and reads the same stream back. The scale must survive with or without the marker, so both
  // record forms are checked for reading too.
  const auto hasMarker = [&](OdDb::DwgVersion version) {
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, version, drawing.database);
    data->writeDxfFields(filer.get());
    bool found = false;
    for (const OdTestFilerValue& item : filer->items())
      found = found || item.text == OdString(u"CONTEXT_DATA{");
    filer->rewind();
    const OdDbMLeaderObjectContextDataPtr copy = OdDbMLeaderObjectContextData::createObject();
    EXPECT_EQ(copy->readDxfFields(filer.get()), eOk);
    EXPECT_EQ(copy->annotationScaleId(), scaleId);
    return found;
  };
  // The older of the two releases brackets the record with the marker and the later one does not.
  EXPECT_TRUE(hasMarker(OdDb::kAC1021));
  EXPECT_FALSE(hasMarker(OdDb::kAC1024));
  EXPECT_EQ(dwgCopy(data.get())->annotationScaleId(), scaleId);
}

} // namespace
