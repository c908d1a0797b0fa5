// settings/background_colors.cpp - the navigators' background colours read from settings.
//
// Every call reads the repository again. The read's result is not examined:
// components the repository did not fill keep their defaults.
#include "public/immersive_vpdm_utilities.h"

#include "platform/setting_repository.h"

namespace {

// Each public getter picks a repository, an attribute and a default colour, and passes them to
// ReadColor, which writes the caller's three floats. GetTNBNavColor first looks for its own
// repository and hands over to GetQXRNavColor when there is none. No state is kept here between
// calls.
constexpr const char* kNavigatorRepository = "QXRNavigator";
constexpr const char* kSiblingRepository = "TNBNavigator";
constexpr const char* kBackground = "BackgroundColor";
constexpr const char* kExamineBackground = "ExamineBackgroundColor";
constexpr float kComponentScale = 255.0F;

struct Rgb {
  unsigned int red;
  unsigned int green;
  unsigned int blue;
};

constexpr Rgb kNavigatorDefault = {212, 212, 223};
constexpr Rgb kExamineDefault = {99, 99, 99};

void ReadColor(ZYNSysSettingRepository* repository, const char* attribute, const Rgb& fallback,
               float& red, float& green, float& blue) {
  // Seeded before the read, so a null repository yields the fallback: 212, 212, 223 comes out as
  // about 0.831, 0.831, 0.875.
  unsigned int components[3] = {fallback.red, fallback.green,
                                fallback.blue};  // NOLINT(modernize-avoid-c-arrays)
  if (repository != nullptr) repository->ReadAttr(attribute, components, 3);
  // A stored component above 255 gives a result above 1: 510 becomes 2.0.
  red = static_cast<float>(components[0]) / kComponentScale;
  green = static_cast<float>(components[1]) / kComponentScale;
  blue = static_cast<float>(components[2]) / kComponentScale;
}

}  // namespace

void ZYNImmersiveVpdmUtilities::GetQXRNavColor(float& red, float& green, float& blue) {
  ReadColor(ZYNSysSettingRepository::GetRepository(kNavigatorRepository, 0), kBackground,
            kNavigatorDefault, red, green, blue);
}

void ZYNImmersiveVpdmUtilities::GetExamineNavColor(float& red, float& green, float& blue) {
  ReadColor(ZYNSysSettingRepository::GetRepository(kNavigatorRepository, 0), kExamineBackground,
            kExamineDefault, red, green, blue);
}

void ZYNImmersiveVpdmUtilities::GetTNBNavColor(float& red, float& green, float& blue) {
  ZYNSysSettingRepository* repository =
      ZYNSysSettingRepository::GetRepository(kSiblingRepository, 0);
  // Only a null repository leads to the navigator's colour. When the repository exists but holds
  // no "BackgroundColor", the result is kNavigatorDefault, even if "QXRNavigator" stores another
  // colour.
  if (repository == nullptr) {
    GetQXRNavColor(red, green, blue);
    return;
  }
  ReadColor(repository, kBackground, kNavigatorDefault, red, green, blue);
}

// The class has no data members, so both assignments copy nothing.
ZYNImmersiveVpdmUtilities& ZYNImmersiveVpdmUtilities::operator=(
    const ZYNImmersiveVpdmUtilities& other) = default;
ZYNImmersiveVpdmUtilities& ZYNImmersiveVpdmUtilities::operator=(
    ZYNImmersiveVpdmUtilities&& other) noexcept = default;
