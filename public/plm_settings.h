// public/plm_settings.h - the library's handle on one named settings or preference repository.
//
// Objects are obtained only through GetSettings, which keeps one process-wide
// current object and the name of its repository. An object is bound at
// creation to a name and to a kind of repository: non-zero for a settings
// repository, 0 for a preference repository. Through it a caller reads and
// writes the attribute "Separator", reads and writes attribute lists, and
// saves the repository. A repository the platform did not give at creation
// makes every operation that needs it fail with E_FAIL.
//
// A caller may keep the pointer GetSettings returns, and may delete it; any
// deletion leaves no current object. Not thread-safe: the current object and
// the name are plain process-wide variables for the interactive thread.
#ifndef ZYNIMMQXRBASESERVICES_PUBLIC_PLM_SETTINGS_H
#define ZYNIMMQXRBASESERVICES_PUBLIC_PLM_SETTINGS_H

#include "platform/hresult.h"
#include "platform/zyn_string.h"
#include "platform/zyn_unicode_string.h"
#include "public/export.h"

class ZYNIASettingRepository;
class ZYNListValZYNString;
class ZYNListValZYNUnicodeString;
class ZYNSysPreferenceRepository;
class ZYNSysSettingRepository;

// The library's handle on one named settings or preference repository, with
// one process-wide current object.
class ZYNIMM_API ZYNPLMSettings {
 public:
  // The current object when it was made for `repositoryName` (whatever its
  // kind); otherwise a new object for (name, kind), which becomes current. A
  // null name is the empty name, which names no repository.
  static ZYNPLMSettings* GetSettings(const char* repositoryName, unsigned char kind);
  // The current object, or a new one on the settings repository "QXRSearch".
  static ZYNPLMSettings* GetSettings();

  virtual ~ZYNPLMSettings();

  // The object owns a reference on its automation repository: it is neither
  // copied nor moved.
  ZYNPLMSettings(const ZYNPLMSettings&) = delete;
  ZYNPLMSettings& operator=(const ZYNPLMSettings&) = delete;
  ZYNPLMSettings(ZYNPLMSettings&&) = delete;
  ZYNPLMSettings& operator=(ZYNPLMSettings&&) = delete;

  // Saves the repository of the object's kind; its status, unchanged.
  HRESULT Commit();
  // Reads the attribute "Separator" into `separator` (not cleared first).
  HRESULT GetSeparator(ZYNUnicodeString& separator);
  // Writes the attribute "Separator"; `separator` is only read.
  HRESULT SetSeparator(ZYNUnicodeString& separator);

  // Attribute lists. A list is stored under the attribute named by its key
  // parts joined with ZYNPLMSettingsBis::Separator (SEP), as the text
  // SEP e1 SEP e2 ... (an empty list as "Null Wanted"). A list that would not
  // read back as written (an empty element, an element holding SEP or equal to
  // "Null Wanted", ...) is refused with E_INVALIDARG before anything is
  // written. Reads return S_OK when the repository read the attribute, E_FAIL
  // otherwise, and parse whatever value the repository left.

  // Keys: at least two parts. Reads the object's own repository.
  HRESULT GetAttrsList(const ZYNListValZYNString& keys, ZYNListValZYNString& values);
  // Reads the settings repository `repositoryName`, whatever this object's kind.
  HRESULT GetAttrsList(const ZYNString& repositoryName, const ZYNString& firstPart,
                       const ZYNString& secondPart, const ZYNString& thirdPart,
                       ZYNListValZYNUnicodeString& values);
  // Reads the list under the three parts from the object's own repository.
  HRESULT GetAttrsList(const ZYNString& firstPart, const ZYNString& secondPart,
                       const ZYNString& thirdPart, ZYNListValZYNUnicodeString& values);
  // Keys: at least two parts. Writes the list into the object's own
  // repository (and, for a settings repository, the attribute hash and the
  // automation repository).
  HRESULT SetAttrsList(const ZYNListValZYNString& keys, const ZYNListValZYNString& values);
  // Writes the list under the three parts into the object's own repository.
  HRESULT SetAttrsList(const ZYNString& firstPart, const ZYNString& secondPart,
                       const ZYNString& thirdPart, const ZYNListValZYNUnicodeString& values);

  // Name of the repository of the most recently constructed object: "empty"
  // from load until the first construction, "Empty" after any destruction.
  static ZYNString _RepoName;  // NOLINT(readability-identifier-naming)

 private:
  explicit ZYNPLMSettings(const char* repositoryName = nullptr, unsigned char kind = 1);

  // After a successful write to the settings repository: the attribute hash,
  // then the automation repository. Whatever these report is ignored.
  void PropagateWrite(const ZYNString& narrowName, const ZYNUnicodeString& unicodeName,
                      const ZYNUnicodeString& value);

  // NOLINTBEGIN(readability-identifier-naming): the members' given names.
  unsigned char _IsSettingRepo;
  ZYNSysPreferenceRepository* _pPrefRepo = nullptr;
  ZYNSysSettingRepository* _pSettingRepo = nullptr;
  ZYNIASettingRepository* _pIARepo = nullptr;

  static ZYNPLMSettings* _pCurrentSet;
  // NOLINTEND(readability-identifier-naming)
};

#endif  // ZYNIMMQXRBASESERVICES_PUBLIC_PLM_SETTINGS_H
