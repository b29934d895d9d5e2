// OLE frames: the OLE block in DWG and DXF, the drawing's OLE counter, drawing and transform.

#include "database/entities/planar/OdDbFrame.h"

#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/host/OdOleItemHandler.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/planar/OdDbFrameImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdFlatMemStream.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A viewport draw that records the owner drawing and the polylines.
class ViewportRecorder {
public:
  // The nested draw and geometry objects reach the context, the traits and the logs through raw
  // back pointers to this recorder. Both are set here, before draw() can hand anything out, and
  // the recorder must outlive every use of the pointer that draw() returns.
  explicit ViewportRecorder(OdRxObject* database, bool plot) : m_context(database, plot) {
    m_draw.m_owner = this;
    m_geometry.m_owner = this;
  }

  // Names are appended in call order, so comparing with an expected list checks the order of
  // drawing as well as its content.
  std::vector<std::string> primitives;
  std::vector<OdGePoint3d> ownerDraw; // origin, u and v as points

  OdGiViewportDraw* draw() { return &m_draw; }

private:
  class Context : public OdGiDefaultContext {
  public:
    // The plot flag is what isPlotGeneration() reports to the entity. The database gives the frame
    // a place to look up drawing variables even though the frame under test is not added to that
    // drawing.
    Context(OdRxObject* database, bool plot) : m_pDatabase(database), m_plot(plot) {}
    OdRxObject* database() const override { return m_pDatabase; }
    bool isPlotGeneration() const override { return m_plot; }
    OdGsModel* gsModelHint() const override { return nullptr; }
    void setGsModelHint(OdGsModel*) override {}
    void setPlotGeneration(bool plot) override { m_plot = plot; }

  private:
    OdRxObject* m_pDatabase;
    bool m_plot;
  };

  class Geometry : public OdGiViewportGeometry {
  public:
    ViewportRecorder* m_owner = nullptr;
    // Of the overrides in this class, polyline and ownerDrawDc leave a trace in the log; the
    // others, model transforms included, are accepted and dropped.
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override {}
    void polyline(OdInt32 count, const OdGePoint3d*, const OdGeVector3d*, OdGsMarker) override {
      m_owner->primitives.push_back("polyline(" + std::to_string(count) + ")");
    }
    void polygon(OdInt32, const OdGePoint3d*) override {}
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    void draw(const OdGiDrawable*) override {}
    void pushModelTransform(const OdGeMatrix3d&) override {}
    void popModelTransform() override {}
    void ownerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                     const OdGiSelfGdiDrawable* drawable, bool, bool) override {
      // A null drawable is logged under a different name, so a test that expects plain
      // "ownerDrawDc" also proves that an object to draw was passed.
      m_owner->primitives.push_back(drawable ? "ownerDrawDc" : "ownerDrawDc(null)");
      // Adding the vectors to the origin point lets all three values share one vector of points.
      // The assignment replaces earlier contents, so the size stays at three however often the
      // call is made.
      m_owner->ownerDraw = {origin, OdGePoint3d::kOrigin + u, OdGePoint3d::kOrigin + v};
    }
  };

  class Viewport : public OdGiViewport {
  public:
    OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d(); }
    OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d(); }
  };

  class Draw : public OdGiViewportDraw {
  public:
    ViewportRecorder* m_owner = nullptr;
    OdGiViewportGeometry& geometry() const override { return m_owner->m_geometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_owner->m_traits; }
    OdGiRegenType regenType() const override { return kOdGiRegenStandardDisplay; }
    bool regenAbort() const override { return false; }
    OdGiContext* context() const override { return &m_owner->m_context; }
    const OdGiViewport& viewport() const override { return m_owner->m_viewport; }
  };

  mutable OdStaticRxObject<Context> m_context;
  mutable OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  mutable OdStaticRxObject<Geometry> m_geometry;
  OdStaticRxObject<Viewport> m_viewport;
  OdStaticRxObject<Draw> m_draw;
};

class OleFrameTest : public ::testing::Test {
protected:
  // A class that already has a descriptor is left alone, and the flags remember which
  // registrations were made here.
  void SetUp() override {
    if (!OdOleItemHandler::classDescriptor()) {
      oddbRegisterOleItemClasses();
      m_registeredHandlers = true;
    }
    if (!OdDbDictionaryVar::classDescriptor()) {
      OdDbDictionaryVar::registerClass();
      m_registeredVariables = true;
    }
  }
  // Undoes only what SetUp did, so classes registered beforehand stay registered. The fixture's
  // members, the drawing among them, still exist at this point because they are destroyed after
  // TearDown returns.
  void TearDown() override {
    if (m_registeredHandlers)
      oddbUnregisterOleItemClasses();
    if (m_registeredVariables)
      OdDbDictionaryVar::unregisterClass();
  }

  // A frame with corners of a 4 × 2 rectangle at (1, 1) and `size` bytes of item data.
  static OdDbOle2FramePtr newFrame(OdUInt32 size) {
    const OdDbOle2FramePtr frame = OdDbOle2Frame::createObject();
    OdRectangle3d corners;
    corners.lowLeft = OdGePoint3d(1, 1, 0);
    corners.lowRight = OdGePoint3d(5, 1, 0);
    corners.upLeft = OdGePoint3d(1, 3, 0);
    corners.upRight = OdGePoint3d(5, 3, 0);
    frame->setCornerPoints(corners);
    std::vector<OdUInt8> bytes(size);
    // The pattern runs 1, 8, 15 and so on, cut to eight bits. Neighbouring bytes differ, so a
    // shifted or truncated copy shows up in a comparison, and the first byte is known to be 1.
    for (OdUInt32 i = 0; i < size; ++i)
      bytes[i] = OdUInt8(i * 7 + 1);
    const OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(bytes.data(), size);
    // The item data enters through the handler's own reading method, and the local buffer stays
    // alive until that call has returned.
    frame->getItemHandler()->readData(size, *stream);
    return frame;
  }

  // Returns the whole block as one array. The tests index into it with absolute offsets and also
  // feed it back to the readers.
  static OdBinaryData oleData(const OdDbOle2Frame* frame) {
    return OdDbOle2FrameImpl::getImpl(frame)->oleData();
  }

  static std::vector<OdUInt8> bytesOf(const OdBinaryData& data) {
    return std::vector<OdUInt8>(data.begin(), data.end());
  }

  // The item number is kept by the handler and not by the frame itself, so it travels inside the
  // OLE block when a frame is written.
  static OdUInt32 itemNumber(const OdDbOle2Frame* frame) {
    return frame->getItemHandler()->headerValue();
  }

  // Members are constructed in declaration order and destroyed in reverse, so the scope is in
  // place before the drawing is created and is still there when the drawing goes away.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  bool m_registeredHandlers = false;
  bool m_registeredVariables = false;
};

TEST_F(OleFrameTest, OleBlockLayout) {
  const OdDbOle2FramePtr frame = newFrame(3);
  const OdBinaryData data = oleData(frame.get());
  // Header bytes, four corners, two int16, the model-space flag, the handler's block.
  ASSERT_EQ(data.length(), 2u + 96u + 8u + 22u + 3u);
  EXPECT_EQ(data[0], 0x80);
  EXPECT_EQ(data[1], 0x55);
  double upLeftY = 0.0;
  // The corners start after the two header bytes, with x, y and z as 8-byte doubles. Offset 10 is
  // thus the y of the first corner, the upper left one. It is not aligned for a double, hence
  // memcpy instead of a cast.
  std::memcpy(&upLeftY, data.asArrayPtr() + 2 + 8, 8);
  EXPECT_EQ(upLeftY, 3.0);
  double lowRightX = 0.0;
  // Each corner takes 24 bytes, so 48 bytes past the start of the corners lies the x of the third
  // one, which is the lower right.
  std::memcpy(&lowRightX, data.asArrayPtr() + 2 + 48, 8);
  EXPECT_EQ(lowRightX, 5.0);
  // The simplest handler's header starts with 0x100; the item number (4) comes before the count.
  EXPECT_EQ(data[106], 0x00);
  EXPECT_EQ(data[107], 0x01);
  // The handler's part begins at 2 + 96 + 8 = 106. Its 22 bytes end with a four-byte count at 124,
  // so the item data starts at 128, where the first pattern byte is 1.
  EXPECT_EQ(data[124], 3);
  EXPECT_EQ(data[128], 1);

  OdRectangle3d corners;
  frame->getCornerPoints(corners);
  EXPECT_EQ(corners.lowRight, OdGePoint3d(5, 1, 0));
  EXPECT_EQ(corners.lowLeft, OdGePoint3d(1, 1, 0));
}

TEST_F(OleFrameTest, DxfChunksAndRoundTrip) {
  const OdDbOle2FramePtr frame = newFrame(6);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  frame->writeDxfFields(filer.get());
  std::vector<int> own;
  std::vector<std::size_t> chunks;
  // Groups of the base classes come ahead of the frame's own marker. Each group 100 switches the
  // flag on or off, so only what follows AcDbOle2Frame is collected.
  bool inFrame = false;
  for (const OdTestFilerValue& item : filer->items()) {
    if (item.groupCode == 100)
      inFrame = item.text == OdString(u"AcDbOle2Frame");
    if (!inFrame)
      continue;
    if (item.groupCode == 310)
      chunks.push_back(item.bytes.size());
    else
      own.push_back(item.groupCode);
    if (item.groupCode == 72) {
      EXPECT_EQ(item.integer, 1); // no owner: not model space
    }
    // Six data bytes after the fixed part give 2 + 96 + 8 + 22 + 6 = 134.
    if (item.groupCode == 90) {
      EXPECT_EQ(item.integer, 134);
    }
  }
  EXPECT_EQ(own, (std::vector<int>{100, 70, 10, 11, 72, 73, 90, 1}));
  // Four full chunks of 32 bytes make 128, which leaves 6 of the 134 for the last one.
  EXPECT_EQ(chunks, (std::vector<std::size_t>{32, 32, 32, 32, 6}));

  // Rewinding lets the same filer play back the groups just written.
  filer->rewind();
  const OdDbOle2FramePtr copy = OdDbOle2Frame::createObject();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(bytesOf(oleData(copy.get())), bytesOf(oleData(frame.get())));
  OdRectangle3d corners;
  copy->getCornerPoints(corners);
  EXPECT_EQ(corners.upRight, OdGePoint3d(5, 3, 0));
}

TEST_F(OleFrameTest, DxfCornersComeFromTheOleBlock) {
  const OdBinaryData data = oleData(newFrame(2).get());
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  filer->writeSubclassMarker(OdString(u"AcDbOle2Frame"));
  filer->writeInt16(70, 2);
  // These corners contradict the ones in the block. If the reader took its corners from groups 10
  // and 11, the checks below would see 99 or -9.
  filer->writePoint3d(10, OdGePoint3d(99, 99, 99));
  filer->writePoint3d(11, OdGePoint3d(-9, -9, -9));
  filer->writeInt32(90, OdInt32(data.length()));
  // Groups between the pieces are skipped.
  filer->writeBinaryChunk(310, data.asArrayPtr(), 100);
  filer->writeInt16(72, 1);
  // The block is 130 bytes long, so the second piece brings the remaining 30. The split at 100
  // falls between the two int16 values, which means the pieces must be joined before the block can
  // be parsed.
  filer->writeBinaryChunk(310, data.asArrayPtr() + 100, data.length() - 100);
  filer->writeString(1, OdString(u"OLE"));
  filer->rewind();
  const OdDbOle2FramePtr frame = OdDbOle2Frame::createObject();
  ASSERT_EQ(frame->readDxfFields(filer.get()), eOk);
  OdRectangle3d corners;
  frame->getCornerPoints(corners);
  EXPECT_EQ(corners.upLeft, OdGePoint3d(1, 3, 0));
  EXPECT_EQ(corners.lowRight, OdGePoint3d(5, 1, 0));
  EXPECT_EQ(bytesOf(oleData(frame.get())), bytesOf(data));
}

TEST_F(OleFrameTest, DxfDataEndingEarlyStops) {
  struct Row {
    OdInt32 declared;
    OdUInt32 delivered;
  };
  // A declared length beyond the groups, and a handler count beyond the data.
  for (const Row row : {Row{1000, 140}, Row{140, 140}}) {
    SCOPED_TRACE(row.declared);
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
    filer->writeSubclassMarker(OdString(u"AcDbOle2Frame"));
    filer->writeInt16(70, 2);
    filer->writeInt32(90, row.declared);
    // With this fill the handler's count at offset 124 reads 0x7f7f7f7f, while only 140 - 128 = 12
    // bytes follow it. That is what makes the second row fail although its declared length matches
    // the delivered one.
    std::vector<OdUInt8> bytes(row.delivered, 0x7f);
    filer->writeBinaryChunk(310, bytes.data(), OdUInt32(bytes.size()));
    filer->writeString(1, OdString(u"OLE"));
    filer->rewind();
    const OdDbOle2FramePtr frame = OdDbOle2Frame::createObject();
    // Here the failure comes back as a status code, whereas readOleData, called directly in a
    // later test, reports it by throwing.
    EXPECT_EQ(frame->readDxfFields(filer.get()), eExtendedError);
  }
}

TEST_F(OleFrameTest, DwgFieldsByRelease) {
  const OdDbOle2FramePtr frame = newFrame(40);
  // Both values differ from what a copy made through the older release ends up with, 0 and 1, so
  // the two rows cannot be confused.
  OdDbOle2FrameImpl::getImpl(frame.get())->m_dwgValue = 9;
  OdDbOle2FrameImpl::getImpl(frame.get())->m_trailerFlag = 0;
  struct Row {
    OdDb::DwgVersion version;
    OdInt32 dwgValue;
    OdUInt8 trailer;
  };
  // The AC1014 copy comes back with 0 and 1, so the two fields are not carried over in that
  // release. From AC1015 they survive as 9 and 0. The OLE block itself must be identical in both.
  for (const Row row : {Row{OdDb::kAC1014, 0, 1}, Row{OdDb::kAC1015, 9, 0}}) {
    SCOPED_TRACE(int(row.version));
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler, row.version);
    frame->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbOle2FramePtr copy = OdDbOle2Frame::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(bytesOf(oleData(copy.get())), bytesOf(oleData(frame.get())));
    EXPECT_EQ(OdDbOle2FrameImpl::getImpl(copy.get())->m_dwgValue, row.dwgValue);
    EXPECT_EQ(OdDbOle2FrameImpl::getImpl(copy.get())->m_trailerFlag, row.trailer);
  }
}

TEST_F(OleFrameTest, BrokenOleBlocksFailTheRead) {
  const OdDbOle2FramePtr source = newFrame(10);
  OdBinaryData data = oleData(source.get());
  struct Row {
    OdUInt32 length;
    bool corruptCount;
  };
  // Cut short inside the corners, inside the handler data, and a handler count far beyond the
  // block (which must not be allocated).
  for (const Row row : {Row{50, false}, Row{130, false}, Row{data.length(), true}}) {
    SCOPED_TRACE(row.length);
    OdBinaryData bytes = data;
    if (row.corruptCount) {
      // The count occupies bytes 124 to 127, low byte first. Setting the upper two turns 10 into
      // 0x7fff000a, more than two billion, although the block has only 138 bytes.
      bytes[126] = 0xff;
      bytes[127] = 0x7f;
    }
    const OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(bytes.asArrayPtr(), row.length);
    const OdDbOle2FramePtr frame = OdDbOle2Frame::createObject();
    try {
      OdDbOle2FrameImpl::getImpl(frame.get())->readOleData(*stream);
      // Reached only if the read returns normally; without it a read that accepts the broken block
      // would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eUnexpectedEndOfFile);
    }
  }
}

TEST_F(OleFrameTest, CounterGivesNumbersAndIsRaisedByLoadedFrames) {
  const OdDbObjectId first = drawing.database->addObject(newFrame(1).get(), drawing.modelSpaceId);
  const OdDbObjectId second = drawing.database->addObject(newFrame(1).get(), drawing.modelSpaceId);
  const OdDbOle2FramePtr a = OdDbOle2Frame::cast(first.openObjectOrThrow().get());
  const OdDbOle2FramePtr b = OdDbOle2Frame::cast(second.openObjectOrThrow().get());
  // Adding a frame to the drawing is what assigns its number, and the first one given is 1.
  EXPECT_EQ(itemNumber(a.get()), 1u);
  EXPECT_EQ(itemNumber(b.get()), 2u);

  // A frame read from a file with item number 7 raises the counter.
  const OdDbOle2FramePtr loaded = newFrame(1);
  // The number is set by hand because this frame is never added to the drawing and so gets none
  // from the counter.
  loaded->getItemHandler()->setHeaderValue(7);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  loaded->writeDxfFields(filer.get());
  filer->rewind();
  const OdDbOle2FramePtr copy = OdDbOle2Frame::createObject();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(itemNumber(copy.get()), 7u);
  // Each call hands out a number and advances the counter. The loaded frame raised it to 7, so 8
  // comes next.
  EXPECT_EQ(oddbNextOleItemNumber(drawing.database), 8);
  // Raising to a value below the current one must not lower the counter: it stays at 8 and the
  // next number is 9. Otherwise numbers already in use would be given out again.
  oddbRaiseOleItemNumber(drawing.database, 3);
  EXPECT_EQ(oddbNextOleItemNumber(drawing.database), 9);

  const OdResBufPtr xdata = drawing.database->getXData(OdString(u"ACAD"));
  ASSERT_FALSE(xdata.isNull());
  // The first item of the chain is passed over; the label and then the value follow it. The stored
  // value is the last number given out, not the next free one.
  EXPECT_EQ(xdata->next()->getString(), OdString(u"OLE COUNTER"));
  EXPECT_EQ(xdata->next()->next()->getInt32(), 9);

  // In model space the frame writes 72 = 0 and a model-space flag of 1.
  const OdTestDxfFilerPtr model =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  a->writeDxfFields(model.get());
  for (const OdTestFilerValue& item : model->items()) {
    if (item.groupCode == 72) {
      EXPECT_EQ(item.integer, 0);
    }
  }
  // The flag follows the corners and the two int16 values, at 2 + 96 + 4 = 102.
  EXPECT_EQ(oleData(a.get())[102], 1);
}

TEST_F(OleFrameTest, DrawingAndBorder) {
  const OdDbOle2FramePtr frame = newFrame(1);
  OdTestGiRecorder world;
  world.draw(frame.get());
  EXPECT_EQ(world.primitives(), std::vector<std::string>{"setExtents"});
  // A false answer asks for a separate draw per viewport, where the content and the border are
  // then produced. The world draw contributes only the extents.
  EXPECT_FALSE(world.m_drawAnswer);

  struct Row {
    const OdChar* oleFrame;
    bool plot;
    bool border;
  };
  // clang-format off
  const Row rows[] = {
      {nullptr, false, true}, {nullptr, true, false}, {u"2", false, true}, {u"2", true, false},
      {u"0", false, false}, {u"0", true, false}, {u"1", true, true},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.oleFrame ? "set" : "absent") << " " << row.plot);
    // The variable stays in the drawing from one row to the next, so the rows without it have to
    // come first. They behave like "2": border on screen, none when plotting.
    if (row.oleFrame) {
      OdSmartPtr<OdDbDictionary> variables;
      oddbGetDictionaryVariable(drawing.database, variables, OdString(u"OLEFRAME"), true)
          ->setValue(OdString(row.oleFrame));
    }
    ViewportRecorder recorder(drawing.database, row.plot);
    frame->viewportDraw(recorder.draw());
    std::vector<std::string> expected{"ownerDrawDc"};
    // A closed outline of four corners takes five points, the first being repeated, and it must
    // come after the content.
    if (row.border)
      expected.push_back("polyline(5)");
    EXPECT_EQ(recorder.primitives, expected);
    ASSERT_EQ(recorder.ownerDraw.size(), 3u);
    // The origin is the lower left corner. The other two entries are the edges from there: (5,1) -
    // (1,1) = (4,0) and (1,3) - (1,1) = (0,2).
    EXPECT_EQ(recorder.ownerDraw[0], OdGePoint3d(1, 1, 0));
    EXPECT_EQ(recorder.ownerDraw[1], OdGePoint3d(4, 0, 0));
    EXPECT_EQ(recorder.ownerDraw[2], OdGePoint3d(0, 2, 0));
  }
}

TEST_F(OleFrameTest, TransformMovesTheCorners) {
  const OdDbOle2FramePtr frame = newFrame(1);
  // The scale is uneven and about the origin, so the upper right corner goes from (5,3) to (5·2,
  // 3·3) = (10,9). Swapped factors would show at once.
  ASSERT_EQ(frame->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2, 3, 1))), eOk);
  OdRectangle3d corners;
  frame->getCornerPoints(corners);
  EXPECT_EQ(corners.upRight, OdGePoint3d(10, 9, 0));
  EXPECT_EQ(corners.lowLeft, OdGePoint3d(2, 3, 0));
}

} // namespace
