/*
 * Checks the text style record: the rules its setters apply, and how it obtains fonts from a
 * service registered with the run time. A scope object starts the run time, registers a counting
 * fake service and undoes both at the end. The style asks that service for paths and fonts until
 * its loaded flag is set, then answers from what it holds. Setters that change the font's identity
 * clear the flag, while those for geometry keep it.
 */
#include "graphics/vectorise/OdGiTextStyle.h"

#include "graphics/vectorise/OdFontServices.h"
#include "graphics/vectorise/tests/StubFont.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxInit.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

class TestServices : public OdRxSystemServices {
public:
  OdString formatMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount) override {
    return odrxFormatResultMessage(code, args, argCount);
  }
};

// Reports itself as no SHX font unless told otherwise, so that a style loading it has to drop its
// SHX state.
class FakeFont : public StubFont {
public:
  bool isShxFont() const override { return m_shx; }
  bool m_shx = false;
};

// Counts its calls; loads a TrueType font and answers a fixed path.
class FakeFontServices : public OdFontServices {
public:
  // Hands the style a font and a path but leaves the loaded flag alone; the test expects
  // loadFonts() to have it set afterwards.
  void loadStyleFonts(OdGiTextStyle& style, OdRxObject*) override {
    ++m_loads;
    style.setFont(m_loaded.get());
    style.setFontPath(u"/fonts/loaded.ttf");
  }
  OdString findFontFile(const OdGiTextStyle&, OdRxObject*) override {
    ++m_finds;
    return u"/fonts/found.ttf";
  }
  OdString findBigFontFile(const OdGiTextStyle&, OdRxObject*) override { return OdString(); }
  OdFontPtr defaultFont() override { return m_default; }
  bool typefaceFromFile(const OdString&, OdFontDescriptor&) override { return false; }

  OdFontPtr m_default = OdRxObjectImpl<FakeFont>::createObject();
  OdFontPtr m_loaded = OdRxObjectImpl<FakeFont>::createObject();
  int m_loads = 0;
  int m_finds = 0;
};

// Starts the run time and registers the fake font services under the services key.
class FontServicesScope {
public:
  FontServicesScope() {
    // The run time has to be started before the registration, because the registry belongs to it.
    // The destructor goes the opposite way and removes the entry before stopping.
    odrxStartRuntime(&systemServices());
    odrxGetSystemRegistry()->putByKey(odrxFontServicesKey(), m_services.get());
  }
  ~FontServicesScope() {
    odrxGetSystemRegistry()->removeByKey(odrxFontServicesKey());
    odrxStopRuntime();
  }
  // The downcast holds because m_services is created as a FakeFontServices and not reassigned in
  // this class.
  FakeFontServices& services() { return static_cast<FakeFontServices&>(*m_services); }

private:
  static OdRxSystemServices& systemServices() {
    // A function-local static outlives each scope, so the services object is still there when
    // another test starts the run time again.
    static OdStaticRxObject<TestServices> instance;
    return instance;
  }
  OdSmartPtr<OdFontServices> m_services = OdRxObjectImpl<FakeFontServices>::createObject();
};

TEST(TextStyle, DefaultsWithoutServices) {
  OdGiTextStyle style;
  EXPECT_EQ(style.textSize(), 0.2);
  EXPECT_EQ(style.xScale(), 1.0);
  EXPECT_EQ(style.trackingPercent(), 1.0);
  EXPECT_EQ(style.obliquingAngle(), 0.0);
  EXPECT_EQ(style.flags(), 0);
  EXPECT_EQ(style.descriptorFlags(), 0u);
  // With no service registered, asking for the font quietly gives null, but loading fonts throws.
  EXPECT_EQ(style.font(), nullptr);
  EXPECT_THROW(style.loadFonts(nullptr), OdError);
}

TEST(TextStyle, WidthObliquingAndTrackingRules) {
  struct Row {
    const char* what;
    // A width that is zero or negative becomes 1.0; a positive one such as 0.5 is kept.
    double in;
    double out;
  };
  // clang-format off
  const Row widths[] = {{"zero", 0.0, 1.0}, {"negative", -2.0, 1.0}, {"half", 0.5, 0.5}};
  // Angles are first brought into one turn, so 730 becomes 10 and -30 becomes 330. Those between
  // 85 and 275 degrees then become 0, while both limits themselves are kept.
  const Row angles[] = {
      {"85 stays", 85 * kDegree, 85 * kDegree},  {"above 85", 85.0001 * kDegree, 0.0},
      {"275 stays", 275 * kDegree, 275 * kDegree}, {"90", 90 * kDegree, 0.0},
      {"730", 730 * kDegree, 10 * kDegree},      {"-30", -30 * kDegree, 330 * kDegree},
      {"-5", -5 * kDegree, 355 * kDegree},
  };
  // Tracking is clamped to the range 0.75 to 4.0 rather than reset.
  const Row trackings[] = {{"low", 0.5, 0.75}, {"high", 5.0, 4.0}, {"inside", 1.5, 1.5}};
  // clang-format on
  OdGiTextStyle style;
  for (const Row& row : widths) {
    SCOPED_TRACE(row.what);
    style.setXScale(row.in);
    EXPECT_EQ(style.xScale(), row.out);
  }
  for (const Row& row : angles) {
    SCOPED_TRACE(row.what);
    style.setObliquingAngle(row.in);
    EXPECT_NEAR(style.obliquingAngle(), row.out, 1e-12);
  }
  for (const Row& row : trackings) {
    SCOPED_TRACE(row.what);
    style.setTracking(row.in);
    EXPECT_EQ(style.trackingPercent(), row.out);
  }
}

TEST(TextStyle, TypefaceAndFileNamesReplaceEachOther) {
  OdGiTextStyle style;
  style.setFontFileName(u"txt.shx");
  style.setBigFontFileName(u"gbcbig.shx");
  EXPECT_TRUE(style.isShxFont());
  style.setFontsLoaded(true);
  style.setTypeface(u"Arial", /*bold=*/true, /*italic=*/false, 134, 34);
  // Bold is bit 25, the character set sits in the second byte and the pitch in the lowest:
  // 0x02000000 | 0x8600 | 0x22 = 0x02008622.
  EXPECT_EQ(style.descriptorFlags(), (1u << 25) | (134u << 8) | 34u);
  EXPECT_TRUE(style.fontFileName().isEmpty());
  EXPECT_TRUE(style.bigFontFileName().isEmpty());
  EXPECT_FALSE(style.isShxFont());
  EXPECT_FALSE(style.isFontsLoaded());
  // Each output starts with a value other than the expected one, so an output left unwritten would
  // fail.
  bool bold = false;
  bool italic = true;
  int charset = 0;
  int pitch = 0;
  EXPECT_EQ(style.typeface(bold, italic, charset, pitch), OdString(u"Arial"));
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(charset, 134);
  EXPECT_EQ(pitch, 34);

  style.setFontsLoaded(true);
  style.setFontFileName(u"romans.shx");
  EXPECT_TRUE(style.typeface().isEmpty());
  // Naming a font file also drops the bold, character set and pitch bits, since they described the
  // typeface.
  EXPECT_EQ(style.descriptorFlags(), 0u);
  EXPECT_FALSE(style.isFontsLoaded());
  EXPECT_TRUE(style.isShxFont());
}

TEST(TextStyle, GeometrySettersKeepLoadedState) {
  OdGiTextStyle style;
  style.setFontsLoaded(true);
  style.setTextSize(-3.0);
  style.setXScale(2.0);
  style.setObliquingAngle(0.1);
  style.setTracking(2.0);
  style.setBackward(true);
  style.setUpsideDown(true);
  style.setVertical(true);
  style.setStrikethrough(true);
  // Unlike the width, the text size is taken as given, even when negative.
  EXPECT_EQ(style.textSize(), -3.0);
  EXPECT_TRUE(style.isFontsLoaded());
  // Comparing the whole flag word also shows that no setter touched a bit outside its own.
  EXPECT_EQ(style.flags(), OdGiTextStyle::kFontsLoaded | OdGiTextStyle::kBackward |
                               OdGiTextStyle::kUpsideDown | OdGiTextStyle::kVertical |
                               OdGiTextStyle::kStrikethrough);
  style.setBackward(false);
  EXPECT_FALSE(style.isBackward());
}

TEST(TextStyle, SetAppliesSetterRulesAndUnloads) {
  OdGiTextStyle style;
  style.setTypeface(u"Arial", true, true, 0, 0);
  style.setFontsLoaded(true);
  // The width -1.0, the 90 degree angle and the tracking of 9.0 go through the same rules as the
  // single setters and come out as 1.0, 0.0 and 4.0. The loaded bit set just before must be gone
  // from the flags.
  style.set(u"txt", u"big", 2.5, -1.0, 90 * kDegree, 9.0, true, false, true, false, true);
  EXPECT_EQ(style.fontFileName(), OdString(u"txt"));
  EXPECT_EQ(style.bigFontFileName(), OdString(u"big"));
  EXPECT_TRUE(style.typeface().isEmpty());
  EXPECT_EQ(style.descriptorFlags(), 0u);
  EXPECT_EQ(style.textSize(), 2.5);
  EXPECT_EQ(style.xScale(), 1.0);
  EXPECT_EQ(style.obliquingAngle(), 0.0);
  EXPECT_EQ(style.trackingPercent(), 4.0);
  EXPECT_EQ(style.flags(), OdGiTextStyle::kShxFont | OdGiTextStyle::kBackward |
                               OdGiTextStyle::kVertical | OdGiTextStyle::kUnderlined);
}

TEST(TextStyle, FontsComeFromRegisteredServices) {
  FontServicesScope scope;
  FakeFontServices& services = scope.services();
  OdGiTextStyle style;
  // A style without a font of its own answers with the service's default font.
  EXPECT_EQ(style.font(), services.m_default.get());

  style.setFontFileName(u"arial.ttf");
  // Nothing is loaded yet, so the path comes from a search by the service, which the counter
  // records.
  EXPECT_EQ(style.fontPath(nullptr), OdString(u"/fonts/found.ttf"));
  EXPECT_EQ(services.m_finds, 1);
  style.loadFonts(nullptr);
  // The second call finds the loaded flag set and returns without asking the service, so the count
  // stays at 1.
  style.loadFonts(nullptr);
  EXPECT_EQ(services.m_loads, 1);
  EXPECT_TRUE(style.isFontsLoaded());
  EXPECT_FALSE(style.isShxFont()); // the loaded font is no SHX font
  EXPECT_EQ(style.font(), services.m_loaded.get());
  // A loaded style answers its cached path without asking again.
  EXPECT_EQ(style.fontPath(nullptr), OdString(u"/fonts/loaded.ttf"));
  EXPECT_EQ(services.m_finds, 1);

  const OdInt32 before = services.m_loaded->getReferenceCount();
  OdGiTextStyle copy;
  copy = style;
  // The copy shares the font object but holds its own reference, hence exactly one more.
  EXPECT_EQ(services.m_loaded->getReferenceCount(), before + 1);
  EXPECT_TRUE(copy.isFontsLoaded());
  EXPECT_EQ(copy.font(), style.font());
}

TEST(TextStyle, ServiceOfAnotherClassIsRefused) {
  FontServicesScope scope;
  OdGiTextStyle style;
  style.setFontFileName(u"txt.shx");
  // Puts a font under the services key in place of the fake service. The scope's destructor
  // removes whatever is stored under that key.
  odrxGetSystemRegistry()->putByKey(odrxFontServicesKey(),
                                    OdRxObjectImpl<FakeFont>::createObject().get());
  // The error is caught by hand because its code must be checked, not just the fact that something
  // was thrown.
  try {
    style.loadFonts(nullptr);
    FAIL() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
}

} // namespace
