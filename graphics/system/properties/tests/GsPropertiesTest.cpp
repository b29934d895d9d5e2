/*
 * Exercises a view's tree of property nodes against a fixture scene whose ids and drawables the
 * tests change. A typical test calls updateProperties with a mask of node kinds, looks nodes up by
 * kind, alters one fixture value and updates again; comparing addresses then tells whether a node
 * or its record was kept or rebuilt. The drawing tests read the styles and shells that a frame
 * leaves in the shared log.
 */
#include "graphics/system/properties/OdGsProperties.h"

#include "graphics/system/properties/tests/GsPropertiesScene.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

namespace {

using GsProperties = GsPropertiesScene;

// Turns a thrown OdError into its code so that a test can compare it; a normal return gives eOk.
// An exception of another type passes through and fails the test.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

TEST_F(GsProperties, KindsAndRegisteredNames) {
  struct Row {
    OdRxClass* (*descriptor)();
    OdInt32 kind;
    const char16_t* name;
  };
  // The kinds are single bits that add up to 31, the mask other tests pass to cover all five
  // nodes.
  const Row rows[] = {
      {&OdGsViewportProperties::classDescriptor, 1, u"OdGsViewportProperties"},
      {&OdGsBackgroundProperties::classDescriptor, 2, u"OdGsBackgroundProperties"},
      {&OdGsVisualStyleProperties::classDescriptor, 4, u"OdGsVisualStyleProperties"},
      {&OdGsRenderEnvironmentProperties::classDescriptor, 8, u"OdGsRenderEnvironmentProperties"},
      {&OdGsRenderSettingsProperties::classDescriptor, 16, u"OdGsRenderSettingsProperties"},
  };
  for (const Row& row : rows) {
    OdRxClass* descriptor = row.descriptor();
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->name(), OdString(row.name));
    EXPECT_EQ(descriptor->parentClass(), OdGsProperties::classDescriptor());
    OdGsPropertiesPtr made = OdGsProperties::castChecked(descriptor->createInstance().get());
    EXPECT_EQ(made->kind(), row.kind);
    EXPECT_EQ(made->underlyingDrawableType(), -1);
    EXPECT_EQ(made->propertiesForKind(row.kind).get(), made.get());
    // The probe must be a kind the node does not have: 1 for four of them, and 64 for the viewport
    // node, whose own kind is 1.
    EXPECT_EQ(made->propertiesForKind(row.kind == 1 ? 64 : 1).get(), nullptr);
  }
  EXPECT_EQ(OdGsProperties::classDescriptor()->name(), OdString(u"OdGsProperties"));
}

TEST_F(GsProperties, TheViewBuildsItsTreeFromTheViewport) {
  EXPECT_EQ(m_view->viewportProperties(), nullptr);
  EXPECT_EQ(m_view->background(), nullptr);
  ASSERT_TRUE(m_view->updateProperties(31));
  OdGsProperties* root = m_view->viewportProperties();
  ASSERT_NE(root, nullptr);
  // A lookup takes one exact kind: 3 is 1 | 2 and gives null although the tree holds both a
  // viewport and a background node.
  EXPECT_EQ(root->propertiesForKind(3).get(), nullptr);
  EXPECT_EQ(root->propertiesForKind(1).get(), root);
  EXPECT_EQ(m_view->background(), odTestStub(kGsBackground));
  EXPECT_EQ(m_view->visualStyle(), odTestStub(kGsStyle));
  // The viewport names no render settings or environment.
  EXPECT_EQ(root->propertiesForKind(8).get(), nullptr);
  EXPECT_EQ(root->propertiesForKind(16).get(), nullptr);

  auto background = OdGsBackgroundProperties::cast(m_view->viewProperties(2).get());
  ASSERT_FALSE(background.isNull());
  // Type 6 stands at index 1 of the table in BackgroundTypesMapToDrawerKinds, hence drawer kind 1
  // below.
  EXPECT_EQ(background->underlyingDrawableType(), 6);
  ASSERT_NE(background->background(), nullptr);
  EXPECT_EQ(background->background()->backgroundKind(), 1);

  // The view copies its visual style into the caller's object.
  OdGiVisualStyleDataContainer copy;
  // The style changes after the update and no second update follows, so 0.25 reaches the copy only
  // if the view reads the current data of m_style and not a snapshot.
  m_style.displayStyle().setBrightness(0.25);
  ASSERT_TRUE(m_view->visualStyle(copy));
  EXPECT_EQ(copy.displayStyle().brightness(), 0.25);
}

TEST_F(GsProperties, AViewportWithoutBackgroundHasNoBackgroundChild) {
  m_backgroundId = nullptr;
  m_view->updateProperties(31);
  EXPECT_EQ(m_view->viewProperties(2).get(), nullptr);
  EXPECT_EQ(m_view->background(), nullptr);
  EXPECT_NE(m_view->viewProperties(4).get(), nullptr);
}

TEST_F(GsProperties, ANewBackgroundIdRebuildsAllChildren) {
  m_view->updateProperties(31);
  // Both old nodes stay held, so a new node cannot take their addresses and the inequality checks
  // further down prove a rebuild.
  const OdGsPropertiesPtr background = m_view->viewProperties(2);
  const OdGsPropertiesPtr style = m_view->viewProperties(4);
  // Unchanged: the same children stay.
  m_view->updateProperties(31);
  EXPECT_EQ(m_view->viewProperties(2).get(), background.get());
  EXPECT_EQ(m_view->viewProperties(4).get(), style.get());

  m_backgroundId = odTestStub(kGsOtherBackground);
  m_view->updateProperties(31);
  const OdGsPropertiesPtr rebuilt = m_view->viewProperties(2);
  ASSERT_FALSE(rebuilt.isNull());
  EXPECT_NE(rebuilt.get(), background.get());
  // The style id did not change, yet its node is new: a changed background id discards the sibling
  // nodes too.
  EXPECT_NE(m_view->viewProperties(4).get(), style.get());
  EXPECT_EQ(m_view->background(), odTestStub(kGsOtherBackground));
  auto solid = OdGsBackgroundProperties::cast(rebuilt.get());
  EXPECT_EQ(solid->background()->backgroundKind(), 0);
}

TEST_F(GsProperties, AChangedGradientRebuildsItsRecord) {
  m_view->updateProperties(31);
  auto background = OdGsBackgroundProperties::cast(m_view->viewProperties(2).get());
  const OdGsBackgroundProperties::Record* before = background->record();
  // Held, so that the old drawer stays alive and a new one cannot take its address.
  const OdGsBackgroundPtr drawer = background->background();
  // Unchanged: the record stays.
  m_view->updateProperties(31);
  // The record's address is compared only while nothing has changed. After a rebuild a new record
  // might lie at the old address, so the drawer is compared there.
  EXPECT_EQ(background->record(), before);

  m_rotation = 30.0;
  m_view->updateProperties(31);
  // This is still the node fetched before the change; that it shows the new rotation means the
  // node stayed and its contents were replaced.
  ASSERT_NE(background->record(), nullptr);
  EXPECT_NE(background->background(), drawer.get());
  // std::get throws when the record holds another alternative, so this also checks that the data
  // is still a gradient's.
  const auto& gradient = std::get<OdGiGradientBackgroundTraitsData>(*background->record());
  EXPECT_EQ(gradient.m_values[2], 30.0);
}

TEST_F(GsProperties, BackgroundTypesMapToDrawerKinds) {
  // The index is the expected kind: type 8 at index 3 gives 3, type 11 at index 4 gives 4.
  const OdInt32 types[] = {5, 6, 7, 8, 11};
  for (OdInt32 kind = 0; kind < 5; ++kind)
    EXPECT_EQ(OdGsBackgroundProperties::drawerKindOf(types[kind]), kind);
  // Values beside and between the accepted types, and -1, which a node without a drawable reports
  // as its type.
  for (OdInt32 type : {0, 4, 9, 10, 12, -1})
    EXPECT_EQ(codeOf([&] { OdGsBackgroundProperties::drawerKindOf(type); }), eInvalidInput);

  // A background drawable of another type: update throws 5 and keeps no data.
  m_gradient->m_type = 9;
  EXPECT_EQ(codeOf([&] { m_view->updateProperties(31); }), eInvalidInput);
  auto background = OdGsBackgroundProperties::cast(m_view->viewProperties(2).get());
  // The throw leaves the node in the tree, so a lookup can return a background node that has no
  // data.
  ASSERT_FALSE(background.isNull());
  EXPECT_FALSE(background->hasData());
}

TEST_F(GsProperties, AnUnopenableChildIsReleased) {
  m_view->updateProperties(31);
  ASSERT_NE(m_view->viewProperties(2).get(), nullptr);
  // The viewport still names this id, but the context can no longer open it.
  m_context.m_drawables.erase(odTestStub(kGsBackground));
  // The viewport record is current; the background is opened again and fails.
  m_view->updateProperties(2 | 1);
  EXPECT_EQ(m_view->viewProperties(2).get(), nullptr);
  // The mask 2 | 1 leaves out kind 4 and no id changed, so the style node survives the loss of its
  // sibling.
  EXPECT_NE(m_view->viewProperties(4).get(), nullptr);
}

TEST_F(GsProperties, SetBackgroundAndVisualStyleById) {
  m_view->updateProperties(31);
  m_view->setBackground(odTestStub(kGsOtherBackground));
  EXPECT_EQ(m_view->background(), odTestStub(kGsOtherBackground));
  // The cast gives the null the type OdDbStub*, which selects the overload that takes an id.
  m_view->setVisualStyle(static_cast<OdDbStub*>(nullptr));
  EXPECT_EQ(m_view->visualStyle(), nullptr);
  OdGiVisualStyleDataContainer copy;
  EXPECT_FALSE(m_view->visualStyle(copy));
}

TEST_F(GsProperties, PropertiesDisplayTheVisualStyleAndTheBackground) {
  drawFrame();
  const GsPropertiesLog& log = gsPropertiesLog();
  EXPECT_TRUE(log.answered);
  ASSERT_FALSE(log.styles.empty());
  EXPECT_EQ(log.styles.front(), &m_style);
  // A gradient of height 1 and horizon 0.5: two bands, four vertex colours each.
  ASSERT_EQ(log.shells.size(), 2u);
  for (const GsShellCall& shell : log.shells) {
    EXPECT_EQ(shell.points.size(), 4u);
    EXPECT_EQ(shell.colors.size(), 4u);
  }
  // Vertex 0 lies on a band's lower edge and vertex 2 on its upper one. The bands run upwards, so
  // the first goes from bottom to middle and the second ends at top.
  EXPECT_EQ(log.shells[0].colors[0], m_bottom);
  EXPECT_EQ(log.shells[0].colors[2], m_middle);
  EXPECT_EQ(log.shells[1].colors[2], m_top);
}

TEST_F(GsProperties, NoBackgroundWhilePlottingOrWithoutDisplayBit) {
  m_context.m_plotGeneration = true;
  drawFrame();
  EXPECT_TRUE(gsPropertiesLog().shells.empty());
  // Plotting suppresses the background alone; the visual style is still set.
  EXPECT_FALSE(gsPropertiesLog().styles.empty());

  gsPropertiesLog().shells.clear();
  m_context.m_plotGeneration = false;
  m_style.displayStyle().setDisplaySettings(2);
  drawFrame();
  EXPECT_TRUE(gsPropertiesLog().shells.empty());

  m_style.displayStyle().setDisplaySettings(1);
  drawFrame();
  // Exactly 2 shells, because neither of the earlier frames recorded one.
  EXPECT_EQ(gsPropertiesLog().shells.size(), 2u);
}

TEST_F(GsProperties, TheVectorizerSetsTheVisualStyleById) {
  m_view->updateProperties(31);
  OdGiVisualStyleDataContainer other;
  OdTestDrawablePtr otherStyle = addDrawable(105, 0);
  // The lambda holds a reference to a local, so it may run only while this test body does.
  otherStyle->m_setAttributes = [&other](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* style = dynamic_cast<OdGiVisualStyleTraits*>(traits))
      style->setVisualStyle(other);
    return 0;
  };
  // The view is joined with its own vectorizer.
  auto* vectorizer = dynamic_cast<GsPropertiesVectorizer*>(m_view.get());
  ASSERT_NE(vectorizer, nullptr);
  vectorizer->setView(&dynamic_cast<OdGsBaseVectorizeView&>(*m_view));
  vectorizer->setVisualStyleId(odTestStub(105));
  EXPECT_EQ(m_view->visualStyle(), odTestStub(105));
  // A single entry shows that the update above logged no style and that setting the id did so
  // once.
  ASSERT_EQ(gsPropertiesLog().styles.size(), 1u);
  EXPECT_EQ(gsPropertiesLog().styles[0], &other);
}

TEST_F(GsProperties, RenderEnvironmentAndSettingsFollowTheirDrawables) {
  m_renderSettingsId = odTestStub(kGsRenderSettings);
  m_view->updateProperties(31);
  auto settings = OdGsRenderSettingsProperties::cast(m_view->viewProperties(16).get());
  ASSERT_FALSE(settings.isNull());
  ASSERT_NE(settings->record(), nullptr);
  EXPECT_FALSE(settings->record()->m_fifthFlag);
  const auto* before = settings->record();
  m_view->updateProperties(31);
  EXPECT_EQ(settings->record(), before);
  // The id stays the same and only what the drawable reports changes, so the new flag proves that
  // its contents are compared on update.
  m_grid = true;
  m_view->updateProperties(31);
  ASSERT_NE(settings->record(), nullptr);
  EXPECT_TRUE(settings->record()->m_fifthFlag);
}

TEST_F(GsProperties, WithoutPropertiesNothingIsDisplayed) {
  gsPropertiesLog().drawBackground = true;
  m_device->update();
  EXPECT_FALSE(gsPropertiesLog().answered);
  EXPECT_TRUE(gsPropertiesLog().shells.empty());
}

TEST_F(GsProperties, MissingClassesAreReported) {
  OdGsViewportProperties::rxUninit();
  // EXPECT, not ASSERT: a failure must not skip the rxInit below, as the registration is shared by
  // the whole process and later tests need it.
  EXPECT_EQ(codeOf([&] { m_view->updateProperties(31); }), eNotInitializedYet);
  OdGsViewportProperties::rxInit();
}

} // namespace
