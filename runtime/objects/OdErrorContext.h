#pragma once
// Error contexts: what an OdError knows about its failure.

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

// Knows an error's code and its own text; the previous context, when set, chains an earlier error.
// Contexts are immutable after construction. Their class descriptor is the root descriptor.
class OdErrorContext : public OdRxObject {
public:
  explicit OdErrorContext(OdErrorContext* previous = nullptr);
  ~OdErrorContext() override;

  // The context's own text, without previous errors.
  virtual OdString description() const = 0;
  virtual OdResult code() const = 0;

  OdErrorContext* getPreviousError() const;

private:
  OdSmartPtr<OdErrorContext> m_pPreviousError;
};

// The message of a result code, formatted by the system services.
class OdDefaultErrorContext : public OdErrorContext {
public:
  explicit OdDefaultErrorContext(OdResult code, OdErrorContext* previous = nullptr);
  // OdError 254 while no system services are installed.
  OdString description() const override;
  OdResult code() const override;

private:
  OdResult m_code;
};

// A text given by the thrower; code 312.
class OdUserErrorContext : public OdErrorContext {
public:
  explicit OdUserErrorContext(const OdString& text, OdErrorContext* previous = nullptr);
  OdString description() const override;
  OdResult code() const override;

private:
  OdString m_text;
};

// The code's message followed by `: "fileName"`.
class OdFileExceptionContext : public OdDefaultErrorContext {
public:
  OdFileExceptionContext(OdResult code, const OdString& fileName,
                         OdErrorContext* previous = nullptr);
  OdString description() const override;
  const OdString& fileName() const;

private:
  OdString m_fileName;
};

// Message 799 with the object's class name and the wanted class name; code 63.
class OdError_NotThatKindOfClassContext : public OdErrorContext {
public:
  OdError_NotThatKindOfClassContext(const OdString& objectClassName,
                                    const OdString& wantedClassName);
  OdString description() const override;
  OdResult code() const override;

private:
  OdString m_objectClassName;
  OdString m_wantedClassName;
};

// An error of a file's reader that names, beside its text, the part of the file it found damaged
// (a section: "AcDb:Handles", "page map") or, for a file of a release it does not read, the
// version text the file gives ("AC1032"); either may be empty. The text is the code's message,
// then ": " and the detail when there is one.
class OdFileReadErrorContext : public OdDefaultErrorContext {
public:
  OdFileReadErrorContext(OdResult code, const OdString& detail, const OdString& damagedPart,
                         const OdString& fileVersion, OdErrorContext* previous = nullptr);
  OdString description() const override;
  const OdString& damagedPart() const;
  const OdString& fileVersion() const;

private:
  OdString m_detail;
  OdString m_damagedPart;
  OdString m_fileVersion;
};

// The damaged part, or the file's version text, that the error or the nearest of its previous
// errors names; empty when none does.
OdString odrxDamagedFilePart(const OdError& error);
OdString odrxRefusedFileVersion(const OdError& error);
