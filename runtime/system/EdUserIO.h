#pragma once
// OdEdUserIO: the interface through which commands ask the user for input. A prompt throws
// OdEdEmptyInput when it gets no input and has no default to give, and OdEdKeyword when the user
// types one of its keywords instead of a value (the keyword prompt returns the keyword's index
// instead). Keyword lists are keywords separated by spaces.

#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdEdUserIO : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdEdUserIO);

public:
  // Prompt options: none, the default behaviour of each prompt.
  enum Options : OdInt32 { kInpDefault = 0 };

  virtual OdString getString(const OdString& prompt, OdInt32 options = kInpDefault,
                             const OdString& defaultValue = OdString(),
                             const OdString& keywords = OdString()) = 0;
  // The index of the keyword answered; the default index for no answer.
  virtual OdInt32 getKeyword(const OdString& prompt, const OdString& keywords,
                             OdInt32 defaultIndex = -1, OdInt32 options = kInpDefault) = 0;
  virtual OdInt32 getInt(const OdString& prompt, OdInt32 options = kInpDefault,
                         OdInt32 defaultValue = 0, const OdString& keywords = OdString()) = 0;
  virtual double getReal(const OdString& prompt, OdInt32 options = kInpDefault,
                         double defaultValue = 0.0, const OdString& keywords = OdString()) = 0;
  // A file path: typed, or chosen in a dialog of the caption, extension, initial name and filter
  // ("Description|*.ext|...||").
  virtual OdString getFilePath(const OdString& prompt, OdInt32 options = kInpDefault,
                               const OdString& dialogCaption = OdString(),
                               const OdString& defaultExtension = OdString(),
                               const OdString& fileName = OdString(),
                               const OdString& filter = OdString(),
                               const OdString& keywords = OdString()) = 0;
  // One line of text for the user.
  virtual void putString(const OdString& text) = 0;
};

using OdEdUserIOPtr = OdSmartPtr<OdEdUserIO>;
