/*
 * Checks which font file the TrueType lookup picks for a typeface, style and character set. Most
 * tests place a FontKeys object in scope, which swaps in made-up registry values and a fake
 * Windows folder, then pass descriptors built by face() through lookUp() and compare the resulting
 * path. FontKeys changes state of the whole process, so it must outlive the lookups and undo its
 * changes afterwards. The last test uses no FontKeys and depends on the fonts installed on the
 * machine.
 */
#include "runtime/system/ExFontLookup.h"

#include "runtime/system/OdTtfFaceDescriptor.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include "platform/win32/registry/WinRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Values = std::vector<RegStringValue>;

// The font keys hold the given values and the Windows folder is "/win" for one test.
class FontKeys {
public:
  FontKeys(const Values& fonts, const Values& substitutes) {
    const char* previous = std::getenv("LUMDEX_WINDOWS_DIR");
    // Kept apart from the text, so that a variable that was not set can be told from one set to an
    // empty string when the destructor restores it.
    m_hadFolder = previous != nullptr;
    // The text is copied before setenv runs, because that call may invalidate the pointer getenv
    // returned.
    if (previous)
      m_folder = previous;
    ::setenv("LUMDEX_WINDOWS_DIR", "/win", 1);
    RegSetFontValuesForTesting(&fonts, &substitutes);
  }
  ~FontKeys() {
    RegSetFontValuesForTesting(nullptr, nullptr);
    if (m_hadFolder)
      ::setenv("LUMDEX_WINDOWS_DIR", m_folder.c_str(), 1);
    else
      ::unsetenv("LUMDEX_WINDOWS_DIR");
  }
  // A copy would restore the environment and the font values a second time, possibly in the middle
  // of another test.
  FontKeys(const FontKeys&) = delete;
  FontKeys& operator=(const FontKeys&) = delete;

private:
  bool m_hadFolder;
  std::string m_folder;
};

OdTtfFaceDescriptor face(const char16_t* typeface, bool bold = false, bool italic = false,
                         OdUInt8 charSet = 0) {
  // The character set occupies bits 8 to 15 of the flags: 134 becomes 0x8600. The style bits are
  // added to it below.
  OdUInt32 flags = static_cast<OdUInt32>(charSet) << 8;
  if (bold)
    flags |= OdTtfFaceDescriptor::kBold;
  if (italic)
    flags |= OdTtfFaceDescriptor::kItalic;
  return OdTtfFaceDescriptor(OdString(typeface), flags);
}

// The file found for the face, or "-" when the lookup answers false.
std::u16string lookUp(const OdTtfFaceDescriptor& descriptor) {
  OdString fileName;
  // A false answer should leave the name empty. If it does not, the odd text returned here matches
  // no expected value and the test fails visibly.
  if (!exFindTrueTypeFile(descriptor, fileName))
    return fileName.isEmpty() ? u"-" : u"false with a file";
  return fileName.wideChars();
}

// The two lists hold the same entries in opposite order, so a lookup that simply took the first or
// last entry of a face would fail with one of them.
const Values kArialFirst = {{u"Arial (TrueType)", u"arial.ttf"},
                            {u"Arial Bold (TrueType)", u"arialbd.ttf"}};
const Values kArialBoldFirst = {{u"Arial Bold (TrueType)", u"arialbd.ttf"},
                                {u"Arial (TrueType)", u"arial.ttf"}};

TEST(FontLookup, StyleChoosesTheFileInEitherOrder) {
  for (const Values* fonts : {&kArialFirst, &kArialBoldFirst}) {
    SCOPED_TRACE(fonts == &kArialFirst ? "regular first" : "bold first");
    const FontKeys keys(*fonts, {});
    EXPECT_EQ(lookUp(face(u"Arial")), u"/win\\fonts\\arial.ttf");
    EXPECT_EQ(lookUp(face(u"Arial", /*bold=*/true)), u"/win\\fonts\\arialbd.ttf");
  }
}

TEST(FontLookup, FacesAndStylesOfTheFontsKey) {
  // Plain file names get the Windows folder in front, while entries with a full path come back
  // unchanged. The "(Type 1)" entry is there to be passed over.
  const FontKeys keys(
      {
          {u"Arial (TrueType)", u"arial.ttf"},
          {u"Arial Bold Italic (TrueType)", u"arialbi.ttf"},
          {u"Arial Narrow (TrueType)", u"ARIALN.TTF"},
          {u"Courier New (TrueType)", u"/usr/share/fonts/cour.ttf"},
          {u"Symbol (Type 1)", u"symbol.pfb"},
          {u"Swis721 BT (TrueType)", u"tt0003m_.ttf"},
          {u"Swis721 Ex BT Extra Bold (TrueType)", u"tt0011m_.ttf"},
          {u"MS Gothic & MS PGothic & MS UI Gothic (TrueType)",
           u"C:\\Windows\\Fonts\\msgothic.ttc"},
      },
      {});
  // Some rows show how loosely names match: "ArialNarrow" finds "Arial Narrow", and "XBd" stands
  // for "Extra Bold". Others show the limits: "Swis721" alone does not match "Swis721 BT".
  struct Row {
    OdTtfFaceDescriptor descriptor;
    const char16_t* found;
  } const rows[] = {
      {face(u"Arial", true, true), u"/win\\fonts\\arialbi.ttf"},
      // No exact style: the file of the same face found last.
      {face(u"Arial", false, true), u"/win\\fonts\\arialbi.ttf"},
      {face(u"ArialNarrow"), u"/win\\fonts\\ARIALN.TTF"},
      {face(u"arial"), u"-"}, // faces compare in their letter case
      {face(u"Courier New"), u"/usr/share/fonts/cour.ttf"},
      {face(u"Symbol"), u"-"},
      {face(u"Swis721 BT"), u"/win\\fonts\\tt0003m_.ttf"},
      {face(u"Swis721"), u"-"},
      {face(u"Swis721 Ex BT XBd"), u"/win\\fonts\\tt0011m_.ttf"},
      {face(u"MS Gothic"), u"C:\\Windows\\Fonts\\msgothic.ttc"},
      {face(u"MS PGothic", true), u"C:\\Windows\\Fonts\\msgothic.ttc"},
      {face(u"MS UI Gothic"), u"C:\\Windows\\Fonts\\msgothic.ttc"},
      {face(u"Gothic"), u"-"}, // a whole face of the collection, not a piece of one
      {face(u"Times New Roman"), u"-"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(row.descriptor.typeface()) +
                 (row.descriptor.isBold() ? " bold" : "") +
                 (row.descriptor.isItalic() ? " italic" : ""));
    EXPECT_EQ(lookUp(row.descriptor), row.found);
  }
}

TEST(FontLookup, SubstitutesAreReadForTheCharacterSet) {
  // The second list maps "face,character set" to a replacement face, which is then looked up in
  // the first list.
  const FontKeys keys({{u"Arial (TrueType)", u"arial.ttf"},
                       {u"Times New Roman (TrueType)", u"times.ttf"},
                       {u"SimSun & NSimSun (TrueType)", u"simsun.ttc"}},
                      {{u"Helv,0", u"Arial"},
                       {u"Tms Rmn,0", u"Times New Roman,0"},
                       {u"宋体,134", u"SimSun"},
                       {u"Odd,0", u",Arial"}});
  EXPECT_EQ(lookUp(face(u"Helv")), u"/win\\fonts\\arial.ttf");
  // The substitute is registered for character set 0 only, so the same face with 134 finds
  // nothing.
  EXPECT_EQ(lookUp(face(u"Helv", false, false, 134)), u"-");
  // The replacement "Times New Roman,0" carries a character set of its own, which is cut off at
  // the comma before the face is looked up.
  EXPECT_EQ(lookUp(face(u"Tms Rmn")), u"/win\\fonts\\times.ttf");
  EXPECT_EQ(lookUp(face(u"宋体", false, false, 134)), u"/win\\fonts\\simsun.ttc");
  // A comma in first place is kept: no face of that name.
  EXPECT_EQ(lookUp(face(u"Odd")), u"-");
}

TEST(FontLookup, EmptyFaceFindsNothing) {
  const FontKeys keys(kArialFirst, {});
  // Calls the lookup directly with a filled name, since lookUp() starts from an empty one and
  // could not show that a failure leaves the caller's string alone.
  OdString fileName(u"kept");
  EXPECT_FALSE(exFindTrueTypeFile(face(u""), fileName));
  EXPECT_EQ(fileName, OdString(u"kept"));
}

TEST(FontLookup, InstalledFontsAreFound) {
  // fonts-dejavu-core, fonts-liberation2 and fonts-wqy-microhei come with the install script.
  const auto found = [](const OdTtfFaceDescriptor& descriptor) {
    OdString fileName;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used in a
    // lambda that returns the path.
    EXPECT_TRUE(exFindTrueTypeFile(descriptor, fileName));
    const std::u16string path = fileName.wideChars();
    // The path is narrowed character by character, which holds only for ASCII paths.
    EXPECT_TRUE(std::filesystem::exists(std::string(path.begin(), path.end())))
        << odTestPrintable(fileName);
    EXPECT_EQ(path.find(u'\\'), std::u16string::npos) << "absolute paths get no Windows folder";
    return path;
  };
  const auto endsWith = [](const std::u16string& text, const std::u16string& end) {
    // The size check comes first because the subtraction below would wrap around for a text
    // shorter than the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  // The slash in the expected ending makes the whole file name count, so a longer name that merely
  // ends the same way does not pass.
  EXPECT_TRUE(endsWith(found(face(u"DejaVu Sans", /*bold=*/true)), u"/DejaVuSans-Bold.ttf"));
  // Arial is not installed here: its substitute's files answer.
  EXPECT_TRUE(endsWith(found(face(u"Arial")), u"/LiberationSans-Regular.ttf"));
  EXPECT_TRUE(endsWith(found(face(u"Arial", /*bold=*/true)), u"/LiberationSans-Bold.ttf"));
  // SimSun's stand-in is a collection of its own.
  EXPECT_TRUE(endsWith(found(face(u"SimSun", false, false, 134)), u".ttc"));
}

} // namespace
