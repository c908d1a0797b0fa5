// platform/plm_id.h - PLM identifiers, lists of them, and the identificators that name PLM objects.
//
// A ZYNPLMID is a value naming one PLM object of the platform's session, or
// nothing: the null identifier ZYNPLMID_Null, which a default-built identifier
// equals. Identifiers compare equal exactly when they name the same object.
// An identificator (ZYNIAdpPLMIdentificator) is a base object that stands for
// one object of an application; GetPLMIDFromAdpIdentificator turns it into the
// identifier of that object. What an identifier holds inside is the
// platform's: callers copy, compare and pass identifiers, nothing more.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_PLM_ID_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_PLM_ID_H

#include <vector>

#include "platform/base_unknown.h"
#include "platform/base_unknown_var.h"
#include "platform/host_export.h"
#include "platform/hresult.h"
#include "platform/zyn_collections.h"

class ZYNIAdpPLMIdentificator;

namespace zynhost {
struct PLMIDAccess;
}  // namespace zynhost

class ZYNHOST_API ZYNPLMID {
 public:
  // The null identifier.
  constexpr ZYNPLMID() noexcept = default;
  ZYNPLMID(const ZYNPLMID& other) noexcept = default;
  ZYNPLMID& operator=(const ZYNPLMID& other) noexcept = default;
  ~ZYNPLMID() = default;

  // Non-zero when both identifiers name the same object (or both are null).
  int operator==(const ZYNPLMID& other) const;
  int operator!=(const ZYNPLMID& other) const;

  // Writes into `id` the identifier of the object `identificator` stands for:
  // S_OK. E_INVALIDARG for a null identificator; any other failure is the
  // identificator's own status. `id` is left as it was on every failure. An
  // identificator that stands for nothing gives S_OK and the null identifier.
  static HRESULT GetPLMIDFromAdpIdentificator(ZYNIAdpPLMIdentificator* identificator, ZYNPLMID& id);

 private:
  friend struct zynhost::PLMIDAccess;

  unsigned long long key_ = 0;  // 0: the null identifier
};

// The null identifier. Constant-initialised: valid before any static
// initialiser runs.
extern ZYNHOST_API const ZYNPLMID ZYNPLMID_Null;  // NOLINT(readability-identifier-naming)

// A 1-based list of identifiers; Append copies at the end.
class ZYNHOST_API ZYNListValZYNPLMID {
 public:
  ZYNListValZYNPLMID();
  ZYNListValZYNPLMID(const ZYNListValZYNPLMID& other);
  ZYNListValZYNPLMID& operator=(const ZYNListValZYNPLMID& other);
  virtual ~ZYNListValZYNPLMID();

  int Size() const;
  ZYNPLMID& operator[](int position);
  const ZYNPLMID& operator[](int position) const;
  void Append(const ZYNPLMID& id);
  void RemoveAll(ZYNCollec::MemoryHandling handling = ZYNCollec::KeepAllocatedMemory);

 private:
  std::vector<ZYNPLMID> ids_;
};

extern ZYNHOST_API const IID IID_ZYNIAdpPLMIdentificator;

class ZYNHOST_API ZYNIAdpPLMIdentificator : public ZYNBaseUnknown {
 public:
  static const IID& ClassId() { return IID_ZYNIAdpPLMIdentificator; }

  // Writes the identifier of the object this identificator stands for into
  // `id` (the null identifier when it stands for none): S_OK. A failure leaves
  // `id` as it was.
  virtual HRESULT GetPLMID(ZYNPLMID& id) const = 0;
};

using ZYNIAdpPLMIdentificator_var =  // NOLINT(readability-identifier-naming)
    ZYNTypedVar<ZYNIAdpPLMIdentificator>;

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_PLM_ID_H
