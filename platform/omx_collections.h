// platform/omx_collections.h - the platform's collection and level managers.
//
// The platform's object lists are managed by ZYNOmxDefaultCollecManager; a
// library that instantiates a manager (or uses the level manager) provides its
// copy and move assignments, which leave the object as it is: managers hold no
// state of their own.
#ifndef ZYNIMMQXRBASESERVICES_PLATFORM_OMX_COLLECTIONS_H
#define ZYNIMMQXRBASESERVICES_PLATFORM_OMX_COLLECTIONS_H

template <class T>
class ZYNOmxList;

class ZYNIPLMRecordRead;
class ZYNPLMAttribute;
class ZYNPLMStreamDescriptor;
class ZYNPLMType;

template <class L>
class ZYNOmxDefaultCollecManager {
 public:
  ZYNOmxDefaultCollecManager() = default;
  ZYNOmxDefaultCollecManager(const ZYNOmxDefaultCollecManager&) = default;
  ZYNOmxDefaultCollecManager(ZYNOmxDefaultCollecManager&&) noexcept = default;
  ~ZYNOmxDefaultCollecManager() = default;
  ZYNOmxDefaultCollecManager& operator=(const ZYNOmxDefaultCollecManager& other);
  ZYNOmxDefaultCollecManager& operator=(ZYNOmxDefaultCollecManager&& other) noexcept;
};

class ZYNPLMLevelManager {
 public:
  ZYNPLMLevelManager() = default;
  ZYNPLMLevelManager(const ZYNPLMLevelManager&) = default;
  ZYNPLMLevelManager(ZYNPLMLevelManager&&) noexcept = default;
  ~ZYNPLMLevelManager() = default;
  ZYNPLMLevelManager& operator=(const ZYNPLMLevelManager& other);
  ZYNPLMLevelManager& operator=(ZYNPLMLevelManager&& other) noexcept;
};

#endif  // ZYNIMMQXRBASESERVICES_PLATFORM_OMX_COLLECTIONS_H
