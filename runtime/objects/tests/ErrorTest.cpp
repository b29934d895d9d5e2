/*
 * Exercises OdError from construction through throwing, copying and describing. An error holds a
 * reference-counted context from which its code and text come; contexts can be chained, and a
 * description then runs from the newest to the oldest. The text of a result code is looked up
 * through the system services, so the fixture installs the test services for the length of each
 * test. One test takes them away again to show which parts of an error still work without them.
 */
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Error descriptions need the system services; the tests install the test services.
class Error : public ::testing::Test {
protected:
  OdTestServicesScope m_services;
};

// Catches by base reference, so the code of a derived error is seen as well; an exception that is
// no OdError passes through and fails the test. When nothing is thrown, ADD_FAILURE records it,
// because FAIL returns without a value and cannot be used in a function that returns one.
template <class Thrower>
OdResult codeThrownBy(Thrower thrower) {
  try {
    thrower();
  } catch (const OdError& error) {
    return error.code();
  }
  ADD_FAILURE() << "nothing thrown";
  return eOk;
}

// The template parameter hides the fixture of the same name inside this function. The argument is
// thrown by its own type and caught as OdError, and the returned copy is cut down to the base.
// That lets errors of different classes sit in one OdError member of a table.
template <class Error>
OdError caught(const Error& error) {
  try {
    throw error;
  } catch (const OdError& caughtError) {
    return caughtError;
  }
}

TEST_F(Error, CodeAndDescriptionOfResultCodes) {
  struct Row {
    OdInt32 code;
    const OdChar* description;
  };
  // Without arguments the %ls of 836 stays in the text. Codes that have no message, such as 837
  // and -1, get a fallback text that shows the code as a signed decimal number.
  const Row rows[] = {
      {0, u"No error"},
      {5, u"Invalid input"},
      {254, u"Not initialized yet"},
      {836, u"Modeling operation error:\n%ls"},
      {837, u"Unknown message (code: 837)"},
      {900, u"Unknown message (code: 900)"},
      {-1, u"Unknown message (code: -1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    // The cast brings codes without a message into the error too; they must come back from code()
    // unchanged.
    const OdError error(static_cast<OdResult>(row.code));
    EXPECT_EQ(error.code(), row.code);
    EXPECT_EQ(error.description(), OdString(row.description));
  }
}

// The "% s" in "100% sure" would count as a conversion if the text went through the formatter, so
// an unchanged description shows that a given text is never formatted.
TEST_F(Error, MessageTextIsKeptAsGivenWithCode312) {
  const OdError error(OdString(u"Can't unload locked modules\n100% sure"));
  EXPECT_EQ(error.code(), eExtendedError);
  EXPECT_EQ(error.description(), OdString(u"Can't unload locked modules\n100% sure"));
}

TEST_F(Error, FileErrorsQuoteTheFileName) {
  // The file name fills the quoted place in the code's message. Characters outside ASCII and,
  // below, a backslash have to arrive unaltered.
  const OdError_FileException openFailed(eCantOpenFile, OdString(u"图纸.dwg"));
  EXPECT_EQ(openFailed.code(), eCantOpenFile);
  EXPECT_EQ(openFailed.description(), OdString(u"Can't open file: \"图纸.dwg\""));

  const OdError_FileNotFound notFound(OdString(u"C:\\x.dwg"));
  EXPECT_EQ(notFound.code(), eFileNotFound);
  EXPECT_EQ(notFound.description(), OdString(u"File not found: \"C:\\x.dwg\""));
}

TEST_F(Error, DerivedErrorsAreCaughtByTheirBases) {
  bool caughtAsFileException = false;
  try {
    throw OdError_FileNotFound(OdString(u"a"));
  } catch (const OdError_FileException& error) {
    // Set only if the handler of the intermediate class runs and the code is right. An error that
    // did not derive from OdError_FileException would leave the try block and fail the test.
    caughtAsFileException = error.code() == eFileNotFound;
  }
  EXPECT_TRUE(caughtAsFileException);

  struct Row {
    const char* type;
    OdError error;
    OdInt32 code;
  };
  // The codes are written as numbers, so a shifted enumeration fails here even though each class
  // still uses its own enumerator.
  const Row rows[] = {
      {"FileNotFound", caught(OdError_FileNotFound(OdString(u"a"))), 57},
      {"InvalidIndex", caught(OdError_InvalidIndex()), 28},
      {"InvalidKey", caught(OdError_InvalidKey()), 38},
      {"InvalidVariantType", caught(OdError_InvalidVariantType()), 68},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    EXPECT_EQ(row.error.code(), row.code);
  }
}

TEST_F(Error, CopiesShareTheContext) {
  // Allocated with new so that the first error can be destroyed while its copy lives on.
  auto* first = new OdError(eInvalidInput);
  const OdError copy = *first;
  EXPECT_EQ(copy.context().get(), first->context().get());
  // The first error and the returned pointer hold it, with the copy: three references.
  EXPECT_EQ(copy.context()->getReferenceCount(), 3);
  delete first;
  // One less than before: the deleted error's reference is gone, while the copy's and that of the
  // pointer returned by context() remain.
  EXPECT_EQ(copy.context()->getReferenceCount(), 2);
  EXPECT_EQ(copy.description(), OdString(u"Invalid input"));
}

TEST_F(Error, ChainDescribesEveryPreviousError) {
  // Built from the oldest to the newest, because a context is given its predecessor when it is
  // created.
  OdSmartPtr<OdErrorContext> oldest =
      OdRxObjectImpl<OdUserErrorContext, OdErrorContext>::createObject(OdString(u"oldest"));
  OdSmartPtr<OdErrorContext> middle =
      OdRxObjectImpl<OdDefaultErrorContext, OdErrorContext>::createObject(eInvalidKey,
                                                                          oldest.get());
  OdSmartPtr<OdErrorContext> newest =
      OdRxObjectImpl<OdFileExceptionContext, OdErrorContext>::createObject(
          eCantOpenFile, OdString(u"f"), middle.get());
  const OdError error(newest);
  // The code comes from the newest context alone; only the description goes down the chain.
  EXPECT_EQ(error.code(), eCantOpenFile);
  EXPECT_EQ(error.description(), OdString(u"Can't open file: \"f\"\n Previous error: Invalid "
                                          u"key\n Previous error: oldest"));
  // Each context describes only itself.
  EXPECT_EQ(middle->description(), OdString(u"Invalid key"));
}

// A reader's error keeps the damaged part and the refused version beside its text; they are found
// through the errors chained before it, the nearest first.
TEST_F(Error, FileReadErrorsNameThePartAndTheVersion) {
  // An empty part or version means that the context has none to report.
  const auto readError = [](OdResult code, const char16_t* detail, const char16_t* part,
                            const char16_t* version, OdErrorContext* previous = nullptr) {
    return OdRxObjectImpl<OdFileReadErrorContext, OdErrorContext>::createObject(
        code, OdString(detail), OdString(part), OdString(version), previous);
  };
  const OdSmartPtr<OdErrorContext> damage =
      readError(eDwgFileNeedsRecovery, u"the page's checksum does not match", u"AcDb:Handles", u"");
  // The detail follows the code's message after a colon. The refusal below has an empty detail and
  // shows the message alone, without the colon.
  EXPECT_EQ(OdError(damage).description(),
            OdString(u".dwg file needs recovery: the page's checksum does not match"));
  EXPECT_EQ(odrxDamagedFilePart(OdError(damage)), OdString(u"AcDb:Handles"));
  // A kind of information that no error in the chain carries gives an empty string, not an
  // exception.
  EXPECT_EQ(odrxRefusedFileVersion(OdError(damage)), OdString());

  const OdSmartPtr<OdErrorContext> refusal = readError(eInvalidFileVersion, u"", u"", u"AC1032");
  EXPECT_EQ(OdError(refusal).description(), OdString(u"Invalid file version"));
  EXPECT_EQ(odrxRefusedFileVersion(OdError(refusal)), OdString(u"AC1032"));

  // Chained: the outer error names no part, the one before it does; a nearer part wins.
  const OdSmartPtr<OdErrorContext> outer =
      OdRxObjectImpl<OdDefaultErrorContext, OdErrorContext>::createObject(eDwgFileNeedsRecovery,
                                                                          damage.get());
  EXPECT_EQ(odrxDamagedFilePart(OdError(outer)), OdString(u"AcDb:Handles"));
  // The chain is now nearer, outer, damage and holds two parts; the search ends at the first
  // context that has one.
  const OdSmartPtr<OdErrorContext> nearer =
      readError(eDwgFileNeedsRecovery, u"", u"page map", u"", outer.get());
  EXPECT_EQ(odrxDamagedFilePart(OdError(nearer)), OdString(u"page map"));
  EXPECT_EQ(odrxDamagedFilePart(OdError(eInvalidInput)), OdString());
}

TEST_F(Error, ThrowersThrowTheirCodes) {
  // The call sits in a lambda so that it throws inside codeThrownBy and not while the argument is
  // evaluated.
  EXPECT_EQ(codeThrownBy([] { odrxThrowOdError(eKeyNotFound); }), eKeyNotFound);
  EXPECT_EQ(codeThrownBy([] { odrxThrowNotApplicable(); }), eNotApplicable);
  EXPECT_EQ(OdError(eNotApplicable).description(), OdString(u"Not applicable"));
}

TEST_F(Error, MessageFormattingWithAndWithoutArguments) {
  OdRxSystemServices& services = OdTestServicesScope::services();
  // Without arguments the message is the text itself, its conversions included.
  EXPECT_EQ(services.formatMessage(eObjectOfClassCantBeCastTo),
            OdString(u"Object of class %ls can't be cast to %ls."));
  // An OdString and a plain character pointer can both fill a %ls.
  EXPECT_EQ(services.formatMessage(eObjectOfClassCantBeCastTo, OdString(u"A"), u"B"),
            OdString(u"Object of class A can't be cast to B."));
  EXPECT_EQ(services.formatMessage(837), OdString(u"Unknown message (code: 837)"));
  // The unsigned code is shown as a signed 32-bit number, so 0xFFFFFFFF reads -1. The two
  // arguments leave no trace in the fallback text.
  EXPECT_EQ(services.formatMessage(0xFFFFFFFFu, 1, 2), OdString(u"Unknown message (code: -1)"));
  EXPECT_EQ(odrxFormatResultMessage(0, nullptr, 0), OdString(u"No error"));
}

TEST_F(Error, DescriptionNeedsTheSystemServices) {
  // Takes away what the fixture installed. Building the error and reading its code must not need
  // the services; description() does, and fails with eNotInitializedYet instead of the error's own
  // code.
  odrxSetSystemServices(nullptr);
  const OdError error(eInvalidInput);
  EXPECT_EQ(error.code(), eInvalidInput);
  try {
    error.description();
    FAIL() << "described without system services";
  } catch (const OdError& failure) {
    EXPECT_EQ(failure.code(), eNotInitializedYet);
  }
  // A text error needs no services.
  EXPECT_EQ(OdError(OdString(u"text")).description(), OdString(u"text"));
}

} // namespace
