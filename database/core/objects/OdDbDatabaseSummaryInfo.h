#pragma once
// The summary information of a drawing: eight texts and the custom properties, as the undo record
// of a replacement reads them.

#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDatabaseSummaryInfo : public OdRxObject {
public:
  virtual OdString getTitle() const = 0;
  virtual OdString getSubject() const = 0;
  virtual OdString getAuthor() const = 0;
  virtual OdString getKeywords() const = 0;
  virtual OdString getComments() const = 0;
  virtual OdString getLastSavedBy() const = 0;
  virtual OdString getRevisionNumber() const = 0;
  virtual OdString getHyperlinkBase() const = 0;
  virtual OdInt32 customCount() const = 0;
  // The key and value of the custom property at the index.
  virtual void getCustomAt(OdInt32 index, OdString& key, OdString& value) const = 0;
};
