// module/platform_instantiations.cpp - the platform managers this library instantiates and exports.
//
// The assignments are defaulted: managers hold no state, so assigning leaves
// the object unchanged.
#include "platform/omx_collections.h"
#include "public/export.h"

template <class L>
ZYNOmxDefaultCollecManager<L>& ZYNOmxDefaultCollecManager<L>::operator=(
    const ZYNOmxDefaultCollecManager& other) = default;

template <class L>
ZYNOmxDefaultCollecManager<L>& ZYNOmxDefaultCollecManager<L>::operator=(
    ZYNOmxDefaultCollecManager&& other) noexcept = default;

template class ZYNIMM_API ZYNOmxDefaultCollecManager<ZYNOmxList<ZYNIPLMRecordRead>>;
template class ZYNIMM_API ZYNOmxDefaultCollecManager<ZYNOmxList<ZYNPLMAttribute>>;
template class ZYNIMM_API ZYNOmxDefaultCollecManager<ZYNOmxList<ZYNPLMStreamDescriptor>>;
template class ZYNIMM_API ZYNOmxDefaultCollecManager<ZYNOmxList<ZYNPLMType>>;

ZYNIMM_API ZYNPLMLevelManager& ZYNPLMLevelManager::operator=(const ZYNPLMLevelManager& other) =
    default;
ZYNIMM_API ZYNPLMLevelManager& ZYNPLMLevelManager::operator=(ZYNPLMLevelManager&& other) noexcept =
    default;
