/*
 * Picks the option forms by plain integer comparison, since packed release numbers sort like
 * releases.
 */
#include "internal/core/network/option_forms.hpp"

namespace vexlat::network {

OptionForms ChooseOptionForms(unsigned int versionNum) {
  return {.protocolsAsText = versionNum >= ProtocolsAsTextFrom, .quickExit = versionNum >= QuickExitFrom};
}

}  // namespace vexlat::network
