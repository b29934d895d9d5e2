// The traits recorders: a full record first, then one record per changed trait (the last one
// notifying) or a full record at eight changes; the secondary colour and fill plane beside them;
// and the ByBlock store that its records share.

#include "graphics/vectorise/metafile/OdGiMetafiler.h"
#include "graphics/vectorise/metafile/OdGiTraitsRecorder.h"
#include "graphics/vectorise/metafile/tests/MetafileTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeindex>
#include <vector>

namespace {

using Kinds = std::vector<std::type_index>;

// Sub-entity traits whose fill plane and secondary colour the test sets.
class PlaneTraits : public OdTestRecordTraits {
public:
  using OdTestRecordTraits::OdTestRecordTraits;
  // Writes the normal only when there is a plane; otherwise the caller's vector keeps its value
  // and the result alone tells.
  bool fillPlane(OdGeVector3d& normal) override {
    if (m_hasPlane)
      normal = m_plane;
    return m_hasPlane;
  }
  // A null normal takes the plane away. The old vector stays in m_plane, which counts only while
  // m_hasPlane is set.
  void setFillPlane(const OdGeVector3d* normal) override {
    m_hasPlane = normal != nullptr;
    if (normal)
      m_plane = *normal;
  }
  bool m_hasPlane = false;
  OdGeVector3d m_plane;
};

// Drives the recorders directly, without primitives: record() hands a set of values to the
// sub-entity recorder, whose records can be read at once, with no need to detach the metafile
// first.
class GiTraitsRecorder : public ::testing::Test {
protected:
  void SetUp() override {
    m_metafiler = OdGiMetafiler::createObject();
    m_metafile = OdGiGeometryMetafile::createObject();
    m_metafiler->setMetafile(m_metafile.get());
    // A borrowed pointer into the object that m_metafiler owns; it must not be used once that is
    // released.
    m_impl = static_cast<OdGiMetafilerImpl*>(m_metafiler.get());
  }
  OdGiTraitsRecorder& sub() { return m_impl->subEntityRecorder(); }
  // Passes the values together with m_traits, from which the fill plane and the secondary colour
  // are taken. The result tells whether anything was recorded.
  bool record(const OdGiSubEntityTraitsValues& values) {
    return sub().recordTraits(*m_impl, values, &m_traits);
  }
  Kinds kinds() const { return odTestRecordKinds(*m_metafile); }
  // Clearing empties the metafile, and attaching it again makes the recorder forget the values it
  // recorded last. Without the second step it would go on recording differences to a full record
  // that is gone.
  void restart() {
    m_metafile->clear();
    m_metafiler->setMetafile(m_metafile.get());
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  // Declared before m_traits, which is built on it.
  OdGiSubEntityTraitsValues m_traitsRecord;
  OdStaticRxObject<PlaneTraits> m_traits{m_traitsRecord};
  OdGiMetafilerPtr m_metafiler;
  OdGiMetafilerImpl* m_impl = nullptr;
  OdGiGeometryMetafilePtr m_metafile;
};

TEST_F(GiTraitsRecorder, TheFirstRecordingIsFullThenOnlyChangesAreRecorded) {
  OdGiSubEntityTraitsValues values;
  EXPECT_TRUE(record(values));
  EXPECT_EQ(kinds(), Kinds{typeid(RecTraits)});
  // Nothing changed: nothing recorded.
  EXPECT_FALSE(record(values));
  EXPECT_EQ(kinds().size(), 1u);
  // A new metafile starts with a full record again.
  restart();
  // The values are the same as before, so it is the new start and not a change that brings the
  // full record.
  EXPECT_TRUE(record(values));
  EXPECT_EQ(kinds(), Kinds{typeid(RecTraits)});
}

// Each case starts from a full record of the default values and applies one change. Records whose
// type ends in TM notify the player; where a change gives several, that one is the last, so the
// player is told once, after all of them are set.
TEST_F(GiTraitsRecorder, ChangesMakeSingleRecordsTheLastOfWhichNotifies) {
  OdGiSubEntityTraitsValues base;
  struct Case {
    void (*change)(OdGiSubEntityTraitsValues&);
    Kinds expected;
  };
  const Case cases[] = {
      {[](OdGiSubEntityTraitsValues& v) { v.m_color = OdCmPackedColor(0xC3000001u); },
       {typeid(RecTraitsSubTrueColorTM)}},
      // A layer record sets the colour too: a changed colour adds no record of its own.
      {[](OdGiSubEntityTraitsValues& v) {
         v.m_layer = odTestStub(3);
         v.m_color = OdCmPackedColor(0xC3000002u);
       },
       {typeid(RecTraitsSubLayerTM)}},
      {[](OdGiSubEntityTraitsValues& v) {
         v.m_color = OdCmPackedColor(0xC3000001u);
         v.m_linetype = odTestStub(4);
       },
       {typeid(RecTraitsSubTrueColor), typeid(RecTraitsSubLineTypeTM)}},
      {[](OdGiSubEntityTraitsValues& v) { v.m_linetypeScale = 2.0; },
       {typeid(RecTraitsSubLineTypeTM)}},
      {[](OdGiSubEntityTraitsValues& v) {
         // One field, two records: the sectionable bit and the selection flags are recorded apart
         // although both are held in m_selection. With the shadow flags that makes three, and the
         // last one notifies.
         v.m_selection = OdGiSubEntityTraitsValues::kSectionable | 0x3;
         v.m_shadowFlags = 1;
       },
       {typeid(RecTraitsSubShadowFlags), typeid(RecTraitsSubSectionable),
        typeid(RecTraitsSubSelectionFlagsTM)}},
      // Eight changes: one full record.
      {[](OdGiSubEntityTraitsValues& v) {
         // Eight different traits, which is just enough for one full record to replace the single
         // ones.
         v.m_color = OdCmPackedColor(0xC3000005u);
         v.m_fillType = kOdGiFillAlways;
         v.m_linetype = odTestStub(5);
         v.m_lineWeight = 30;
         v.m_plotStyleNameType = 3;
         v.m_material = odTestStub(6);
         v.m_visualStyle = odTestStub(7);
         v.m_drawFlags = 0x10;
       },
       {typeid(RecTraits)}},
  };
  for (const Case& c : cases) {
    // Starts each case afresh, so that the changes of the case before are neither in the metafile
    // nor in the recorder's memory.
    restart();
    record(base);
    OdGiSubEntityTraitsValues changed = base;
    c.change(changed);
    ASSERT_TRUE(record(changed));
    // The leading full record comes from record(base), the rest from the change.
    Kinds expected{typeid(RecTraits)};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(kinds(), expected);
  }
}

// The graphics cache keeps a metafile per entity, each starting with a full record: records of
// equal sets share one set, and a set that differs in any field has one of its own.
TEST_F(GiTraitsRecorder, FullRecordsOfEqualSetsShareOneSet) {
  // Records the values into a metafile of its own and returns the address of the set its full
  // record holds. The caller passes in the metafile pointer and so keeps the record, and with it
  // the set, alive.
  auto fullSet = [&](const OdGiSubEntityTraitsValues& values, OdGiGeometryMetafilePtr& metafile) {
    metafile = OdGiGeometryMetafile::createObject();
    m_metafiler->setMetafile(metafile.get());
    record(values);
    const RecTraits* full = odTestRecordAt<RecTraits>(*metafile, 0);
    return full ? &full->values() : nullptr;
  };
  OdGiSubEntityTraitsValues base;
  base.m_layer = odTestStub(2);
  using Change = void (*)(OdGiSubEntityTraitsValues&);
  // Each entry changes one field, including those that matter little by themselves, such as the
  // projection of a mapper that is switched off. A field left out of the comparison would make two
  // different sets share, and the second entity would play with the first one's value.
  const Change changes[] = {
      [](OdGiSubEntityTraitsValues& v) { v.m_flags = OdGiSubEntityTraitsValues::kLayerOff; },
      [](OdGiSubEntityTraitsValues& v) { v.m_color = OdCmPackedColor(0xC3000001u); },
      [](OdGiSubEntityTraitsValues& v) { v.m_layer = odTestStub(3); },
      [](OdGiSubEntityTraitsValues& v) { v.m_linetype = odTestStub(4); },
      [](OdGiSubEntityTraitsValues& v) { v.m_fillType = kOdGiFillAlways; },
      [](OdGiSubEntityTraitsValues& v) { v.m_lineWeight = 30; },
      [](OdGiSubEntityTraitsValues& v) { v.m_linetypeScale = 2.0; },
      // Equal as numbers, not as bits.
      [](OdGiSubEntityTraitsValues& v) { v.m_thickness = -0.0; },
      [](OdGiSubEntityTraitsValues& v) { v.m_plotStyleNameType = 3; },
      [](OdGiSubEntityTraitsValues& v) { v.m_plotStyleNameId = odTestStub(5); },
      [](OdGiSubEntityTraitsValues& v) { v.m_material = odTestStub(6); },
      [](OdGiSubEntityTraitsValues& v) { v.m_hasMapper = true; },
      [](OdGiSubEntityTraitsValues& v) { v.m_mapper.m_projection = 2; },
      [](OdGiSubEntityTraitsValues& v) { v.m_mapper.m_vTiling = 2; },
      [](OdGiSubEntityTraitsValues& v) { v.m_mapper.m_transform(2, 3) = 1e-300; },
      [](OdGiSubEntityTraitsValues& v) { v.m_visualStyle = odTestStub(7); },
      [](OdGiSubEntityTraitsValues& v) { v.m_transparency = OdCmPackedTransparency(0x02000080u); },
      [](OdGiSubEntityTraitsValues& v) { v.m_drawFlags = 0x10; },
      [](OdGiSubEntityTraitsValues& v) { v.m_shadowFlags = 1; },
      [](OdGiSubEntityTraitsValues& v) { v.m_selection = OdGiSubEntityTraitsValues::kSectionable; },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    OdGiSubEntityTraitsValues changed = base;
    changes[i](changed);
    // All four metafiles stay alive until the comparisons are done. If one were released, its set
    // could be freed and the address used again, and equal addresses would prove nothing.
    OdGiGeometryMetafilePtr first, second, third, fourth;
    const OdGiSubEntityTraitsValues* baseSet = fullSet(base, first);
    const OdGiSubEntityTraitsValues* changedSet = fullSet(changed, second);
    ASSERT_TRUE(baseSet && changedSet);
    EXPECT_NE(baseSet, changedSet);
    // The changed set was recorded in between, so the recorder must remember more than the last
    // set to find this one again.
    EXPECT_EQ(fullSet(base, third), baseSet);
    EXPECT_EQ(fullSet(changed, fourth), changedSet);
  }
}

// A record keeps its set after the recorder let it go (more sets than it remembers, or the
// metafiler gone), and a set the recorder forgot is made anew.
TEST_F(GiTraitsRecorder, ASharedSetLivesAsLongAsARecordHoldsIt) {
  OdGiSubEntityTraitsValues kept;
  kept.m_layer = odTestStub(2);
  kept.m_lineWeight = 50;
  OdGiGeometryMetafilePtr first = OdGiGeometryMetafile::createObject();
  m_metafiler->setMetafile(first.get());
  record(kept);
  // Records as many other sets as the recorder remembers, which pushes out the first one. The line
  // weight i makes each of them different, and none carries the layer of the kept set.
  for (int i = 0; i < OdGiTraitsRecorderForSubEntityTraits::kRecentSets; ++i) {
    OdGiGeometryMetafilePtr other = OdGiGeometryMetafile::createObject();
    m_metafiler->setMetafile(other.get());
    OdGiSubEntityTraitsValues values;
    values.m_lineWeight = i;
    record(values);
  }
  OdGiGeometryMetafilePtr again = OdGiGeometryMetafile::createObject();
  m_metafiler->setMetafile(again.get());
  record(kept);
  // Equal values at another address: the set was made anew. The first metafile still holds the old
  // one, so the address cannot have been used again.
  EXPECT_NE(&odTestRecordAt<RecTraits>(*again, 0)->values(),
            &odTestRecordAt<RecTraits>(*first, 0)->values());
  // From here on the first metafile's record alone holds the old set. m_impl pointed into the
  // metafiler and is cleared with it.
  m_metafiler.release();
  m_impl = nullptr;
  again.release();

  OdTestConveyorContext context;
  OdTestConveyorRecorder geometry;
  first->play(geometry, &context);
  // The set is still whole after the recorder is gone, so playing brings back both the layer and
  // the line weight.
  EXPECT_EQ(context.m_record.m_layer, odTestStub(2));
  EXPECT_EQ(context.m_record.m_lineWeight, 50);
}

// Equal mappers are not recognised as unchanged: while the last or the new values have one, a
// recording writes a mapper record. Here the same values give a full record and then two mapper
// records.
TEST_F(GiTraitsRecorder, MappersAreRecordedWheneverEitherSideHasOne) {
  OdGiSubEntityTraitsValues values;
  values.m_hasMapper = true;
  record(values);
  EXPECT_TRUE(record(values));
  EXPECT_TRUE(record(values));
  EXPECT_EQ(kinds(),
            (Kinds{typeid(RecTraits), typeid(RecTraitsSubMapperTM), typeid(RecTraitsSubMapperTM)}));
  values.m_hasMapper = false;
  // Dropping the mapper is recorded too, since the values before had one. After that neither side
  // has a mapper and nothing is written.
  EXPECT_TRUE(record(values));
  EXPECT_FALSE(record(values));
}

TEST_F(GiTraitsRecorder, FillPlaneAndSecondaryColourFollowTheSubEntityTraits) {
  OdGiSubEntityTraitsValues values;
  record(values);
  // The fill plane alone: a record that does not notify.
  m_traits.m_hasPlane = true;
  m_traits.m_plane = OdGeVector3d(0, 0, 1);
  EXPECT_TRUE(record(values));
  EXPECT_EQ(kinds().back(), std::type_index(typeid(RecTraitsSubFillPlane)));
  // The same plane again gives no record, so the recorder remembers the plane along with the other
  // values.
  EXPECT_FALSE(record(values));

  // The secondary colour counts only with draw flag 0x8000; when it changes with another trait,
  // its record comes last, and the other trait's record still notifies.
  m_traits.m_secondary = OdCmPackedColor(0xC2FF0000u);
  // The secondary colour is set, but the draw flag is not, so there is nothing to record yet.
  EXPECT_FALSE(record(values));
  values.m_drawFlags = 0x8000;
  EXPECT_TRUE(record(values));
  const Kinds all = kinds();
  // The last two records are those of this one call; comparing them as a pair checks their order
  // as well.
  const Kinds tail(all.end() - 2, all.end());
  EXPECT_EQ(tail, (Kinds{typeid(RecTraitsSubDrawFlagsTM), typeid(RecTraitsSubSecondaryTrueColor)}));
  // Clearing the flag forgets the colour: set again, it is recorded again.
  values.m_drawFlags = 0;
  // Recording with the flag cleared is what makes the recorder forget the colour. Without this
  // step the colour would count as unchanged below and get no second record.
  record(values);
  values.m_drawFlags = 0x8000;
  record(values);
  EXPECT_EQ(kinds().back(), std::type_index(typeid(RecTraitsSubSecondaryTrueColor)));

  // Played, the fill-plane and secondary-colour records set their traits without notifying.
  OdTestConveyorContext context;
  OdTestConveyorRecorder geometry;
  m_metafile->play(geometry, &context);
  EXPECT_EQ(context.m_traits.m_secondary, OdCmPackedColor(0xC2FF0000u));
}

// A filled planar face (a SOLID inside a block) sets its fill type and its fill plane at once:
// the fill type's record still notifies, so the player draws the face filled.
TEST_F(GiTraitsRecorder, AFillTypeChangedWithTheFillPlaneNotifiesThePlayer) {
  OdGiSubEntityTraitsValues values;
  // Begins with the other fill type, so that the change to kOdGiFillAlways needs a record.
  values.m_fillType = kOdGiFillNever;
  record(values);
  values.m_fillType = kOdGiFillAlways;
  m_traits.m_hasPlane = true;
  m_traits.m_plane = OdGeVector3d(0, 0, 1);
  EXPECT_TRUE(record(values));
  // The fill plane is recorded after the fill type but does not notify, so the fill type's record
  // must be the notifying kind although it is not the last one.
  EXPECT_EQ(kinds(), (Kinds{typeid(RecTraits), typeid(RecTraitsSubFillTypeTM),
                            typeid(RecTraitsSubFillPlane)}));

  OdTestConveyorContext context;
  OdTestConveyorRecorder geometry;
  m_metafile->play(geometry, &context);
  EXPECT_EQ(context.m_record.m_fillType, kOdGiFillAlways);
  // One event comes from the full record and one from the fill type; the fill plane adds none.
  EXPECT_EQ(context.m_events, (std::vector<std::string>{"onTraitsModified", "onTraitsModified"}));
}

TEST_F(GiTraitsRecorder, ChangedTraitsAndTheForcedMask) {
  OdGiSubEntityTraitsValues values;
  record(values);
  OdGiSubEntityTraitsValues changed = values;
  changed.m_color = OdCmPackedColor(0xC3000003u);
  changed.m_layer = odTestStub(9);
  // Both the colour and the layer differ, yet only the layer is reported, as its record carries
  // the colour with it.
  EXPECT_EQ(sub().changedTraits(changed, nullptr), OdUInt32(OdGiTraitsRecorder::kLayer));

  // Each row names the attribute arrays that are given and the mask expected from them. Colours
  // give 0x1 whether they belong to edges, faces or vertices, several arrays add up (0x2C0 has
  // three bits for three arrays), and normals force nothing.
  struct Case {
    bool edgeColors, faceTrueColors, vertexColors, faceLayers, edgeLinetypes, faceMaterials,
        faceMappers, faceTransparency, faceNormals;
    OdUInt32 mask;
  };
  const Case cases[] = {
      {true, false, false, false, false, false, false, false, false, 0x1},
      {false, true, false, false, false, false, false, false, false, 0x1},
      {false, false, true, false, false, false, false, false, false, 0x1},
      {false, false, false, true, false, false, false, false, false, 0x4},
      {false, false, false, false, true, false, false, false, false, 0x8},
      {false, false, false, false, false, true, true, true, false, 0x2C0},
      {false, false, false, false, false, false, false, false, true, 0x0},
  };
  // One element each is enough: the mask depends on which arrays are present, and no counts are
  // passed.
  const OdUInt16 colors[1] = {1};
  const OdCmPackedColor trueColors[1];
  OdDbStub* const ids[1] = {odTestStub(1)};
  const OdGiMapper mappers[1];
  const OdCmPackedTransparency transparencies[1];
  const OdGeVector3d normals[1];
  for (const Case& c : cases) {
    // New data objects for each row, so that no array of the row before is still set.
    OdGiEdgeData edges;
    OdGiFaceData faces;
    OdGiVertexData vertices;
    if (c.edgeColors)
      edges.setColors(colors);
    if (c.faceTrueColors)
      faces.setTrueColors(trueColors);
    if (c.vertexColors)
      vertices.setTrueColors(trueColors);
    if (c.faceLayers)
      faces.setLayers(ids);
    if (c.edgeLinetypes)
      edges.setLinetypes(ids);
    if (c.faceMaterials)
      faces.setMaterials(ids);
    if (c.faceMappers)
      faces.setMappers(mappers);
    if (c.faceTransparency)
      faces.setTransparency(transparencies);
    if (c.faceNormals)
      faces.setNormals(normals);
    // The mask is replaced, not added to: after the rows with 0x1 the layer row gives exactly 0x4.
    // It is returned and also kept for the next recording.
    EXPECT_EQ(sub().setAttributeMask(&edges, &faces, &vertices), c.mask);
    EXPECT_EQ(sub().forcedMask(), c.mask);
  }
  // Forced traits are recorded although unchanged, then the mask is clear.
  sub().setForcedMask(0x1);
  // The values equal those recorded at the start of the test, so the forced bit alone brings this
  // record. It is used up by that, otherwise the colour would be recorded again each time.
  EXPECT_TRUE(record(values));
  EXPECT_EQ(kinds().back(), std::type_index(typeid(RecTraitsSubTrueColorTM)));
  EXPECT_EQ(sub().forcedMask(), 0u);
}

TEST_F(GiTraitsRecorder, RecordsPlayTheirTraitsInOrderAndNotifyOnce) {
  OdGiSubEntityTraitsValues values;
  values.m_color = OdCmPackedColor(0xC3000004u);
  values.m_lineWeight = 50;
  record(values);
  values.m_color = OdCmPackedColor(0xC3000002u);
  values.m_linetype = odTestStub(8);
  // The linetype and its scale share one record, so this second recording adds two: the colour,
  // which does not notify, and the linetype, which does.
  values.m_linetypeScale = 3.0;
  record(values);

  OdTestConveyorContext context;
  OdTestConveyorRecorder geometry;
  m_metafile->play(geometry, &context);
  EXPECT_EQ(context.m_record.m_color, OdCmPackedColor(0xC3000002u));
  EXPECT_EQ(context.m_record.m_linetype, odTestStub(8));
  EXPECT_EQ(context.m_record.m_linetypeScale, 3.0);
  // Not changed by the second recording, so the value of the full record must still stand.
  EXPECT_EQ(context.m_record.m_lineWeight, 50);
  // One notification by the full record, one by the last single record.
  EXPECT_EQ(context.m_events, (std::vector<std::string>{"onTraitsModified", "onTraitsModified"}));
}

TEST_F(GiTraitsRecorder, ByBlockRecordsShareAStoreThatOutlivesTheMetafiler) {
  OdGiTraitsRecorder& byBlock = m_impl->byBlockRecorder();
  // This recorder starts switched off and has to be enabled before it is used.
  EXPECT_FALSE(byBlock.isEnabled());
  byBlock.setEnabled(true);
  OdGiSubEntityTraitsValues values;
  values.m_color = OdCmPackedColor(0xC3000001u);
  // There are no sub-entity traits to take a fill plane or a secondary colour from, hence the
  // null.
  EXPECT_TRUE(byBlock.recordTraits(*m_impl, values, nullptr));
  values.m_color = OdCmPackedColor(0xC3000003u);
  EXPECT_TRUE(byBlock.recordTraits(*m_impl, values, nullptr));
  ASSERT_EQ(kinds(), (Kinds{typeid(RecByLayerTraits), typeid(RecTraitsSubTrueColorTM)}));
  const RecByLayerTraits* full = odTestRecordAt<RecByLayerTraits>(*m_metafile, 0);
  ASSERT_NE(full, nullptr);
  // Borrowed from the record, which keeps the store alive; valid as long as the metafile holds
  // that record.
  const OdGiSubEntityTraitsForData* store = full->store();

  // The metafiler goes; the metafile still plays: the full record restores the store, the
  // single record then sets it (and not the context's traits).
  m_metafiler->setMetafile(nullptr);
  // Also ends the life of m_impl and of the byBlock reference, so neither is used below.
  m_metafiler.release();
  OdTestConveyorContext context;
  OdTestConveyorRecorder geometry;
  m_metafile->play(geometry, &context);
  // The store ends with the second colour. The first one, 0xC3000001, was restored by the full
  // record and then replaced by the single one.
  EXPECT_EQ(store->values().m_color, OdCmPackedColor(0xC3000003u));
  EXPECT_EQ(context.m_record.m_color, OdGiSubEntityTraitsValues().m_color);
  // The single record is of the notifying kind, but what it changes is the store and not the
  // context, so the context hears nothing.
  EXPECT_TRUE(context.m_events.empty());
}

// A vectoriser that counts the notifications of its traits.
class NotifiedVectorizer : public OdTestVectorizer {
public:
  using OdTestVectorizer::OdTestVectorizer;
  // Counts and does nothing else; the base class is not called, so the change flags stay as the
  // setters left them.
  void onTraitsModified() override { ++m_notified; }
  int m_notified = 0;
};

// The traits a full record sets, each compared as its setter compares it.
void expectSetTraits(const OdGiSubEntityTraitsValues& actual,
                     const OdGiSubEntityTraitsValues& expected) {
  EXPECT_EQ(actual.m_color.color(), expected.m_color.color());
  EXPECT_EQ(actual.m_fillType, expected.m_fillType);
  EXPECT_EQ(actual.m_layer, expected.m_layer);
  EXPECT_EQ(actual.m_linetype, expected.m_linetype);
  EXPECT_EQ(actual.m_linetypeScale, expected.m_linetypeScale);
  EXPECT_EQ(actual.m_lineWeight, expected.m_lineWeight);
  EXPECT_EQ(actual.m_plotStyleNameType, expected.m_plotStyleNameType);
  EXPECT_EQ(actual.m_plotStyleNameId, expected.m_plotStyleNameId);
  EXPECT_EQ(actual.m_material, expected.m_material);
  EXPECT_EQ(actual.m_hasMapper, expected.m_hasMapper);
  // The mapper's fields count only when there is a mapper; without one on both sides they may hold
  // anything.
  if (actual.m_hasMapper && expected.m_hasMapper)
    EXPECT_TRUE(actual.m_mapper == expected.m_mapper);
  EXPECT_EQ(actual.m_visualStyle, expected.m_visualStyle);
  EXPECT_EQ(actual.m_transparency.value(), expected.m_transparency.value());
  EXPECT_EQ(actual.m_drawFlags, expected.m_drawFlags);
  EXPECT_EQ(actual.m_shadowFlags, expected.m_shadowFlags);
  // Compares the low ten bits of the selection; the bits above them are left out.
  EXPECT_EQ(actual.m_selection & 0x3FF, expected.m_selection & 0x3FF);
}

TEST_F(GiTraitsRecorder, AFullRecordSetsEachTraitThatDiffersFromTheVectorisersAndNotifies) {
  OdStaticRxObject<OdTestGiContext> drawContext;
  NotifiedVectorizer vectorizer(&drawContext);
  vectorizer.beginVectorization();
  OdTestConveyorRecorder geometry;
  // Plays one full record of the values at the vectoriser. create() hands over a reference, which
  // is given back once the record has been played.
  const auto play = [&](const OdGiSubEntityTraitsValues& values) {
    OdGiSharedTraitsValues* set = OdGiSharedTraitsValues::create(values);
    RecTraits(*set).play(geometry, &vectorizer);
    set->release();
  };
  OdGiMapper mapper;
  mapper.m_uTiling = 2;
  // Differs from the first mapper in one tiling value, which is enough for the two to be unequal.
  OdGiMapper otherMapper = mapper;
  otherMapper.m_vTiling = 3;
  // A name for the failure message, the change flags expected from the vectoriser and the change
  // that should raise them. These bits are the vectoriser's own and not those of the recorder's
  // mask: a layer is 0x2 here.
  struct Row {
    const char* name;
    OdUInt32 bit;
    std::function<void(OdGiSubEntityTraitsValues&)> change;
  };
  // One trait per row. The plot style's type and id share the bit 0x80, so each has its own row to
  // show that either of them raises it.
  const Row rows[] = {
      {"colour", 0x1,
       [](OdGiSubEntityTraitsValues& v) { v.m_color = OdCmPackedColor(0xC2010203u); }},
      {"layer", 0x2, [](OdGiSubEntityTraitsValues& v) { v.m_layer = odTestStub(3); }},
      {"linetype", 0x4, [](OdGiSubEntityTraitsValues& v) { v.m_linetype = odTestStub(4); }},
      {"fill type", 0x8, [](OdGiSubEntityTraitsValues& v) { v.m_fillType = kOdGiFillAlways; }},
      {"lineweight", 0x10, [](OdGiSubEntityTraitsValues& v) { v.m_lineWeight = 30; }},
      {"linetype scale", 0x20, [](OdGiSubEntityTraitsValues& v) { v.m_linetypeScale = 2.0; }},
      {"plot style type", 0x80, [](OdGiSubEntityTraitsValues& v) { v.m_plotStyleNameType = 3; }},
      {"plot style id", 0x80,
       [](OdGiSubEntityTraitsValues& v) { v.m_plotStyleNameId = odTestStub(5); }},
      {"material", 0x100, [](OdGiSubEntityTraitsValues& v) { v.m_material = odTestStub(6); }},
      {"mapper", 0x200,
       [&](OdGiSubEntityTraitsValues& v) {
         v.m_hasMapper = true;
         v.m_mapper = mapper;
       }},
      {"visual style", 0x400,
       [](OdGiSubEntityTraitsValues& v) { v.m_visualStyle = odTestStub(7); }},
      {"transparency", 0x800,
       [](OdGiSubEntityTraitsValues& v) {
         v.m_transparency = OdCmPackedTransparency(0x02000080u);
       }},
      {"draw flags", 0x1000, [](OdGiSubEntityTraitsValues& v) { v.m_drawFlags = 0x8000; }},
      // Bits that no change bit marks are set all the same.
      {"quiet draw flags", 0x0, [](OdGiSubEntityTraitsValues& v) { v.m_drawFlags = 0x10000; }},
      {"selection geometry", 0x2000,
       [](OdGiSubEntityTraitsValues& v) {
         v.m_selection |= OdGiSubEntityTraitsValues::kSelectionGeom;
       }},
      {"shadow flags", 0x4000, [](OdGiSubEntityTraitsValues& v) { v.m_shadowFlags = 2; }},
      {"sectionable", 0x8000,
       [](OdGiSubEntityTraitsValues& v) {
         v.m_selection |= OdGiSubEntityTraitsValues::kSectionable;
       }},
      {"selection flags", 0x10000, [](OdGiSubEntityTraitsValues& v) { v.m_selection |= 4; }},
  };
  // From a start with a mapper too, so that another mapper and none are changes.
  OdGiSubEntityTraitsValues withMapper;
  withMapper.m_hasMapper = true;
  withMapper.m_mapper = otherMapper;
  for (const OdGiSubEntityTraitsValues& start : {OdGiSubEntityTraitsValues(), withMapper}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (start.m_hasMapper ? " from a mapper" : ""));
      // Brings the vectoriser to the starting values, whatever the row before left in it.
      play(start);
      // Takes up the changes made so far and clears their flags; without it the bits of the
      // starting record would mix with those of the row.
      vectorizer.effectiveTraits();
      OdGiSubEntityTraitsValues changed = start;
      row.change(changed);
      vectorizer.m_notified = 0;
      play(changed);
      // An exact comparison: the trait that changed is flagged and none of the others, although
      // the full record carries them all.
      EXPECT_EQ(vectorizer.traitsChangedFlags(), row.bit);
      expectSetTraits(vectorizer.entityTraitsData(), changed);
      // The same record again changes nothing, and notifies as before.
      vectorizer.effectiveTraits();
      play(changed);
      EXPECT_EQ(vectorizer.traitsChangedFlags(), 0u);
      // One notification for each of the two plays, also for the second, which changed nothing.
      EXPECT_EQ(vectorizer.m_notified, 2);
    }
  }
}

TEST_F(GiTraitsRecorder, AFullRecordSetsEveryTraitOfAContextWithoutARecordOfItsOwn) {
  OdGiSubEntityTraitsValues values;
  values.m_color = OdCmPackedColor(0xC2102030u);
  values.m_layer = odTestStub(1);
  values.m_drawFlags = 0x90001;
  OdTestConveyorContext context;
  // Already the context's: set all the same, since the context does not tell its record.
  context.m_record = values;
  // The one value that differs from the record. It has to be overwritten with the recorded line
  // weight.
  context.m_record.m_lineWeight = 7;
  OdTestConveyorRecorder geometry;
  OdGiSharedTraitsValues* set = OdGiSharedTraitsValues::create(values);
  RecTraits(*set).play(geometry, &context);
  set->release();
  EXPECT_EQ(context.m_record.m_color, values.m_color);
  EXPECT_EQ(context.m_record.m_layer, odTestStub(1));
  EXPECT_EQ(context.m_record.m_lineWeight, values.m_lineWeight);
  // Setting all the traits still notifies once, after the whole record and not for each trait.
  EXPECT_EQ(context.m_events, std::vector<std::string>{"onTraitsModified"});
}

} // namespace
